/*
 * Hands the element classes of a project file to the XML class registry, once per process however
 * often it is called.
 */
#include "KDXKdxFile.h"

void RegisterKdxClasses() {
  // The initializer does the work: C++ runs it on the first call, and a second thread arriving
  // meanwhile waits until it has finished.
  static const bool registered = [] {
    RegisterXmlClasses<
        TKDXKdxFile, TKDXDataSources, TKDXSource, TKDXParams, TKDXUserFields, TKDXUserField,
        TKDXColumnsList, TKDXCN, TKDXSegms, TKDXSegm, TKDXDataColumns, TKDXDataColumn, TKDXKernel,
        TKDXFormatSettings, TKDXCode, TKDXFilters, TKDXFilter, TKDXParameters, TKDXParameter,
        TKDXSegments, TKDXSegment, TKDXScoring, TKDXCustomRatios, TKDXRatio, TKDXCaseIF, TKDXif_,
        TKDXPlan, TKDXRow, TKDXPlans, TKDXPlanParam, TKDXPlanRatios, TKDXPlanRatio,
        TKDXPlanSegments, TKDXPlanSegment, TKDXPlanValues, TKDXPlanValue, TKDXRating, TKDXReport,
        TKDXViews, TKDXView, TKDXTables, TKDXTable, TKDXColumns, TKDXColumn, TKDXCrossTable,
        TKDXRatiosViews, TKDXRatioView, TKDXChartRatios, TKDXChartRatio, TKDXCluster, TKDXTrigger,
        TKDXConversion, TKDXProject, TKDXSubProjects, TKDXSubProject, TKDXEMail>();
    return true;
  }();
  (void)registered;
}
