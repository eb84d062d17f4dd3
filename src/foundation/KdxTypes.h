/*
 * Declares the model's enumerations through OV_ENUM, with uint8_t as the type of each. The same
 * value name can stand at different places in different lists: Custom is first in TPeriodFast and
 * last in TComparePeriod, so an ordinal has a meaning only together with its type. A new value
 * goes at the end of its list, since one put in between would shift those after it and change what
 * stored ordinals mean.
 */
#pragma once

// Enumerations of the project file model. Project files store them by name or ordinal:
// never reorder. The writer leaves out a value named "None".

#include "ovEnum.h"

#include <cstdint>

// Where a file stores the name, the spelling rtStandart is part of the format and has to stay as
// it is.
OV_ENUM(TReportType, uint8_t, rtStandart, rtCustom, rtUniversalLists, rtSmart)
OV_ENUM(TChartStyle, uint8_t, None, Line, Pie, CompareLines, CompareHistogram, Bar, BarShare,
        BarShareTruncated, MultiLine, MultiRatio)
OV_ENUM(TSelectedType, uint8_t, None, Parameter, Cluster)
OV_ENUM(TBarType, uint8_t, Auto, Day, Week, Month, Year)
OV_ENUM(TRobotShowType, uint8_t, Table, Chart, All)
OV_ENUM(TCondition, uint8_t, None, SelectedPeriod, Empty, NotEmpty, Equals, More, MoreOrEqual, Less,
        LessOrEqual, NotEqual, Contains)
OV_ENUM(TDateRange, uint8_t, None, ThisYear, ThisMonth, ThisWeek, Yesterday, Today, LastMonth,
        NextMonth)
OV_ENUM(TValueDate, uint8_t, None, BeginTime, EndTime, Now)
OV_ENUM(TRatioType, uint8_t, Count, Sum, Average, Max, Min, Days, Text, IF_)
OV_ENUM(TRatioFunc, uint8_t, None, Plus, PlusPositive, Minus, Multiply, Divide, Percent, Duration)
OV_ENUM(TRatioPeriod, uint8_t, Current, Trend, Base)
OV_ENUM(TRatingType, uint8_t, None, QUALITY, SCORING, ABC)
OV_ENUM(TDivideByType, uint8_t, None, Share, Allocation)
OV_ENUM(TRatioScoringChange, uint8_t, None, Conversion, Probability, Sum)
OV_ENUM(TComparePeriod, uint8_t, NoCompare, Previous, Day, Week, Last2Weeks, Month, Last2Months,
        Year, days28, Smart28, Custom)
OV_ENUM(TPeriodFast, uint8_t, Custom, Day, Week, Month, Year, WholeYear, PreviousWeek,
        PreviousMonth, Days28, All, AllTillToday, AllTillYesterday, Planned)
OV_ENUM(TPeriodClustersType, uint8_t, None, Months, WeekDays, Days, Hours, Weeks, Total)
OV_ENUM(TEvaluation, uint8_t, None, Awful, Bad, WorseUsual, Usual, BetterUsual, Good, Excellent)
OV_ENUM(TAim, uint8_t, None, Aim, AntiAim)
OV_ENUM(TEntityType, uint8_t, None, DEAL, LEAD, CONTACT, COMPANY)
