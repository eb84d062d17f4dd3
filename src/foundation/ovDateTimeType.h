#pragma once

// Days since 1899-12-30; the time of day is the fraction.
using TDateTime = double;
