// The settings file of an embedded ERP database: the access layer's deployment settings file
// (platform/db/SettingsFile.h), which the demo tools name from this namespace.
#pragma once

#include "platform/db/SettingsFile.h"

namespace norva::erpdb {

using norva::db::kSettingsFileName;
using norva::db::readSettings;
using norva::db::settingsPathFor;
using norva::db::settingValue;
using norva::db::SettingsError;
using norva::db::writeSettings;

} // namespace norva::erpdb
