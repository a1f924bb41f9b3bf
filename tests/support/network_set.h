#pragma once
// A small timetable set with a network of its own, unlike the built-in catalogue: stations of
// today's network that the catalogue lacks (수서, 오송, 서대구, 광주송정, 김천(구미)), lines
// numbered past 29 (40 and 99), a station on no line of the catalogue's numbering, and two
// running-day codes of its own (Monday to Friday).

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"
#include "tests/support/timetable_text.h"

namespace tavimo::testing {

inline constexpr std::string_view kSampleNetwork =
    "tavimo-network 1\n"
    "# A test set.\n"
    "station 0001 서울\n"
    "station 0002 수서\n"
    "station 0003 오송\n"
    "station 0004 대전\n"
    "station 0005 김천(구미)\n"
    "station 0006 서대구\n"
    "station 0007 동대구\n"
    "station 0008 부산\n"
    "station 0009 광주송정\n"
    "station 0010 쌍룡\n"
    "station 0011 익산\n"
    "station 0012 목포\n"
    "station 0013 까치산\n"
    "\n"
    "line 00 경부고속선\n"
    "stop 0001 서울\n"
    "stop 0003 오송\n"
    "stop 0004 대전\n"
    "stop 0005 김천(구미)\n"
    "stop 0007 동대구\n"
    "stop 0008 부산\n"
    "\n"
    "line 40 수서고속선\n"
    "stop 0002 수서\n"
    "stop 0003\n"
    "stop 0004\n"
    "stop 0007\n"
    "stop 0008\n"
    "\n"
    "line 99 호남고속선\n"
    "stop 0001\n"
    "stop 0003\n"
    "stop 0011\n"
    "stop 0009\n"
    "stop 0012\n"
    "\n"
    "line 57 대구권\n"
    "stop 0006\n"
    "stop 0007\n"
    "stop 0010\n"
    "\n"
    "runcode 2002 KTX (K)월~금 월화수목금\n"
    "runcode 2000 무궁화 (무)월~금 월화수목금\n"
    "end\n";

// The trains of the set's files, by file name.
struct SampleFile {
    std::string_view name;
    std::string_view rows;
};

inline constexpr SampleFile kSampleFiles[] = {
    {"DownData_00.txt",
     "0000 0002 2002 0002\n"
     "0000 0101 0103 0105\n"
     "0001 0600 0700 0800\n"
     "0003 0620 0720 .\n"
     "0004 0640 0740 0840\n"
     "0005 . 0800 .\n"
     "0007 0730 0830 0930\n"
     "0008 0800 0900 1000\n"},
    {"UpData_00.txt",
     "0000 0002\n"
     "0000 0102\n"
     "0008 0600\n"
     "0007 0630\n"
     "0004 0720\n"
     "0003 0740\n"
     "0001 0800\n"},
    {"DownData_40.txt",
     "0000 0002 0002\n"
     "0000 0301 0303\n"
     "0002 0610 0710\n"
     "0003 0635 0735\n"
     "0004 0650 0750\n"
     "0007 0740 0840\n"
     "0008 0810 0910\n"},
    {"UpData_40.txt", ""},
    {"DownData_99.txt",
     "0000 0002 0000\n"
     "0000 0501 1501\n"
     "0001 0615 0900\n"
     "0003 0640 1000\n"
     "0011 0710 1100\n"
     "0009 0740 1200\n"
     "0012 0810 1300\n"},
    {"UpData_99.txt", ""},
    {"DownData_57.txt",
     "0000 2000\n"
     "0000 1601\n"
     "0006 0900\n"
     "0007 0910\n"
     "0010 0930\n"},
    {"UpData_57.txt", ""},
};

// Writes the set into `folder`: the network file and every line's two files.
inline void writeSampleNetworkSet(const std::filesystem::path& folder) {
    TempFolder::writeFile(folder / "Network.txt", kSampleNetwork);
    for (const SampleFile& file : kSampleFiles)
        TempFolder::writeFile(folder / file.name, timetableText(file.rows));
}
inline void writeSampleNetworkSet(const TempFolder& folder) {
    writeSampleNetworkSet(folder.path());
}

}  // namespace tavimo::testing
