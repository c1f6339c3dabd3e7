// The settings service on QSettings: orvane/orvane.conf in the user's
// configuration folder ($XDG_CONFIG_HOME, by default ~/.config).
#include <QSettings>

#include "platform/window_services.h"

namespace {

QSettings& settings()
{
    static QSettings stored(QSettings::NativeFormat, QSettings::UserScope, "orvane", "orvane");
    return stored;
}

}  // namespace

bool read_setting(const char* key, bool fallback)
{
    return settings().value(key, fallback).toBool();
}

void write_setting(const char* key, bool value)
{
    settings().setValue(key, value);
    settings().sync();
}
