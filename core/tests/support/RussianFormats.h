// Russian number and date formats, as on the stations' machines, while it
// lives: decimal comma, "dd.mm.yyyy", "hh:nn:ss". The formats before are put
// back afterwards.
#pragma once

#include "FormatSettings.h"

struct TRussianFormats {
    TRussianFormats() {
        FormatSettings().DecimalSeparator = ",";
        FormatSettings().DateSeparator = ".";
        FormatSettings().ShortDateFormat = "dd/mm/yyyy";
        FormatSettings().LongTimeFormat = "hh:nn:ss";
    }
    ~TRussianFormats() { FormatSettings() = FSaved; }
    TRussianFormats(const TRussianFormats&) = delete;
    TRussianFormats& operator=(const TRussianFormats&) = delete;

private:
    TFormatSettings FSaved = FormatSettings();
};
