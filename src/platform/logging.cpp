#include "platform/logging.h"

Q_LOGGING_CATEGORY(lcApp, "halvane.app")
Q_LOGGING_CATEGORY(lcLibrary, "halvane.library")
Q_LOGGING_CATEGORY(lcPlayback, "halvane.playback")
Q_LOGGING_CATEGORY(lcNetEase, "halvane.netease")
Q_LOGGING_CATEGORY(lcArtwork, "halvane.artwork")
Q_LOGGING_CATEGORY(lcLyrics, "halvane.lyrics")
Q_LOGGING_CATEGORY(lcAppleMusic, "halvane.applemusic")
Q_LOGGING_CATEGORY(lcLocalMusic, "halvane.localmusic")
Q_LOGGING_CATEGORY(lcSpotify, "halvane.spotify")
Q_LOGGING_CATEGORY(lcPlatform, "halvane.platform")
