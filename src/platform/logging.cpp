#include "platform/logging.h"

// Quiet by default: debug messages (failed web and tool steps among them)
// show only with QT_LOGGING_RULES="halvane.*=true".
Q_LOGGING_CATEGORY(lcApp, "halvane.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLibrary, "halvane.library", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlayback, "halvane.playback", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNetEase, "halvane.netease", QtInfoMsg)
Q_LOGGING_CATEGORY(lcArtwork, "halvane.artwork", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLyrics, "halvane.lyrics", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAppleMusic, "halvane.applemusic", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLocalMusic, "halvane.localmusic", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSpotify, "halvane.spotify", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "halvane.platform", QtInfoMsg)
