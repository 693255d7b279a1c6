#include "platform/logging.h"

// Quiet by default: warnings and worse show; the rest (failed web and tool
// steps among them) with QT_LOGGING_RULES="halvane.*=true".
Q_LOGGING_CATEGORY(lcApp, "halvane.app", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLibrary, "halvane.library", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlayback, "halvane.playback", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNetEase, "halvane.netease", QtWarningMsg)
Q_LOGGING_CATEGORY(lcArtwork, "halvane.artwork", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLyrics, "halvane.lyrics", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAppleMusic, "halvane.applemusic", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLocalMusic, "halvane.localmusic", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSpotify, "halvane.spotify", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "halvane.platform", QtWarningMsg)
