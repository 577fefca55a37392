// The Oracle texts of the failures of value conversions (Value.h), which the access layer
// raises itself as the server would. A driver that raises the same failures uses these texts
// too (the embedded database's engine does), so that each is written once.
#pragma once

#include <QString>

namespace norva::db::oracle {

QString invalidNumber(); // ORA-01722: a text that is no number
QString numericOverflow(); // ORA-01426: a number out of an integer's range
QString expectedNumber(); // ORA-00932: a date or a blob where a number is wanted
QString nonNumericCharacter(); // ORA-01858: a text that is no date

} // namespace norva::db::oracle
