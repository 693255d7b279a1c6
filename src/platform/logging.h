#pragma once

#include <QLoggingCategory>

// One logging category per component, named "halvane.<component>". Each is
// quiet by default (info and worse only); QT_LOGGING_RULES="halvane.*=true"
// turns on its debug messages, such as each failed web or tool step (logged
// once, by the step that met it).
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcLibrary)
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)
Q_DECLARE_LOGGING_CATEGORY(lcNetEase)
Q_DECLARE_LOGGING_CATEGORY(lcArtwork)
Q_DECLARE_LOGGING_CATEGORY(lcLyrics)
Q_DECLARE_LOGGING_CATEGORY(lcAppleMusic)
Q_DECLARE_LOGGING_CATEGORY(lcLocalMusic)
Q_DECLARE_LOGGING_CATEGORY(lcSpotify)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
