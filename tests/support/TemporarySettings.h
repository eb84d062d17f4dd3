#pragma once

#include "TestSupport.h"
#include "ovSecret.h"
#include "ovSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

// A temporary home for the life of the object: HOME and the XDG folders point into it, and no
// desktop keyring answers.
class TTemporaryHome {
public:
  QString Path() const { return FHome.path(); }
  QString ConfigFolder() const { return Path() + QStringLiteral("/.config/Corvex"); }

private:
  QTemporaryDir FHome;
  TScopedEnv FHomeEnv{"HOME", FHome.path().toLocal8Bit()};
  TScopedEnv FConfigEnv{"XDG_CONFIG_HOME", (FHome.path() + "/.config").toLocal8Bit()};
  TScopedEnv FDataEnv{"XDG_DATA_HOME", (FHome.path() + "/.local/share").toLocal8Bit()};
  TScopedEnv FNoBus{"DBUS_SESSION_BUS_ADDRESS", QByteArray()};
};

// The program's settings in a temporary home of their own, with a key file and no desktop
// keyring, for the life of the object.
class TTemporarySettings {
public:
  TTemporarySettings() : FSettings(std::make_unique<TSettings>(Environment(), FSecret)) {}

  TSettings& operator*() const { return *FSettings; }
  TSettings* operator->() const { return FSettings.get(); }

  QString IniFile() const { return FHome.ConfigFolder() + QStringLiteral("/Corvex.ini"); }
  // The stored value of a key, as a second reader of the file sees it.
  QString Stored(const QString& AKey) const {
    FSettings->Ini().sync();
    return QSettings(IniFile(), QSettings::IniFormat).value(AKey).toString();
  }

private:
  TSettingsEnvironment Environment() const {
    TSettingsEnvironment result;
    result.ConfigFolder = FHome.ConfigFolder();
    result.ApplicationsFolder = FHome.Path() + QStringLiteral("/.local/share/applications");
    result.ProgramFolder = FHome.Path() + QStringLiteral("/program");
    result.ExecutableFile = FHome.Path() + QStringLiteral("/program/corvex");
    result.SystemLanguage = QStringLiteral("en");
    return result;
  }

  TTemporaryHome FHome;
  TSecret FSecret{FHome.ConfigFolder(), false};
  std::unique_ptr<TSettings> FSettings;
};
