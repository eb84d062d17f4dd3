#pragma once

#include "TestSupport.h"
#include "ovSecret.h"
#include "ovSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

// The program's settings in a temporary home of their own, with a key file and no desktop
// keyring, for the life of the object.
class TTemporarySettings {
public:
  TTemporarySettings()
      : FSettings(std::make_unique<TSettings>(Environment(), FSecret)) {}

  TSettings& operator*() const { return *FSettings; }
  TSettings* operator->() const { return FSettings.get(); }

  QString Home() const { return FHome.path(); }
  QString IniFile() const { return ConfigFolder() + QStringLiteral("/Corvex.ini"); }
  // The stored value of a key, as a second reader of the file sees it.
  QString Stored(const QString& AKey) const {
    FSettings->Ini().sync();
    return QSettings(IniFile(), QSettings::IniFormat).value(AKey).toString();
  }

private:
  QString ConfigFolder() const { return FHome.path() + QStringLiteral("/.config/Corvex"); }
  TSettingsEnvironment Environment() const {
    TSettingsEnvironment result;
    result.ConfigFolder = ConfigFolder();
    result.ApplicationsFolder = FHome.path() + QStringLiteral("/.local/share/applications");
    result.ProgramFolder = FHome.path() + QStringLiteral("/program");
    result.ExecutableFile = FHome.path() + QStringLiteral("/program/corvex");
    result.SystemLanguage = QStringLiteral("en");
    return result;
  }

  QTemporaryDir FHome;
  TScopedEnv FHomeEnv{"HOME", FHome.path().toLocal8Bit()};
  TScopedEnv FConfigEnv{"XDG_CONFIG_HOME", (FHome.path() + "/.config").toLocal8Bit()};
  TScopedEnv FDataEnv{"XDG_DATA_HOME", (FHome.path() + "/.local/share").toLocal8Bit()};
  TScopedEnv FNoBus{"DBUS_SESSION_BUS_ADDRESS", QByteArray()};
  TSecret FSecret{ConfigFolder(), false};
  std::unique_ptr<TSettings> FSettings;
};
