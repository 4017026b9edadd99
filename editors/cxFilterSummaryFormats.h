// Display formats of summaries (sum, minimum, maximum, count, average),
// indexed alike in three tables: entries 0 to 4 in the captioned form,
// entries 5 to 9 the same kinds in the short form. Nothing in the program
// reads them yet; they are the formats summary rows are shown with.
#pragma once

namespace editors {

inline constexpr const char* cxSummaryFormatTemplates[10] = {
    "SUM=%s;SUM=-%s", "MIN=%s;MIN=-%s", "MAX=%s;MAX=-%s", "COUNT=0", "AVG=%s;AVG=-%s",
    "%s;-%s",         "MIN=%s;MIN=-%s", "MAX=%s;MAX=-%s", "0",       "AVG=%s;AVG=-%s"};

inline constexpr const char* cxSummaryCaptions[10] = {"SUM=", "MIN=", "MAX=", "COUNT=0", "AVG=",
                                                      "",     "MIN=", "MAX=", "0",       "AVG="};

inline constexpr const char* cxSummaryDefaultFormats[10] = {
    "SUM=0.00;SUM=-0.00", "MIN=0.00;MIN=-0.00", "MAX=0.00;MAX=-0.00", "COUNT=0", "AVG=0.00;AVG=-0.00",
    "0.00;-0.00",         "MIN=0.00;MIN=-0.00", "MAX=0.00;MAX=-0.00", "0",       "AVG=0.00;AVG=-0.00"};

}  // namespace editors
