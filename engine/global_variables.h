// Application-wide state: the pending error, the panel and printing flags,
// the front-end objects, colours, limits and the application's names.
#pragma once

#include <cstdint>
#include <string>

#include "engine/app_info.h"
#include "frontend.h"

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

namespace Global_Variables {

// Error protocol: one slot, overwritten by a second failure before the report.
inline bool bError = false;
inline std::string errTitle;
inline std::string errMsg;

inline bool bPrint = false;
inline TapeContainer* objTape = &Frontend::NullTape();
inline CalcContainer* objCalc = &Frontend::NullCalc();
inline MemoryContainer* objMem = &Frontend::NullMem();
inline SystemServices* objSystem = &Frontend::NullSystem();
inline bool buUpEvent = false;
inline bool bOFF = false;
inline bool bWinTape = false;
inline bool bWinMem = false;
inline double scrScale = 0.3;
inline Rgb colorDsp;
inline Rgb colorBkgnd;
inline Rgb colorFrm;
inline const int64_t maxIteration = 2000;
inline const int64_t maxlistsize = 999;
inline std::string AppFolder;
inline const std::string appName = AppInfo::kName;
inline const std::string appWebPage = "https://example.com/Desktop/Q7N/main.html";
inline const std::string appWebHelp = "https://example.com/Desktop/Q7N/help.html";

} // namespace Global_Variables
