#pragma once

// What the engine's scoring needs of a CRM document its rows came from.

#include "ovTypes.h"

#include <QString>
#include <map>

class ICrmScoringDocument {
public:
  virtual ~ICrmScoringDocument() = default;
  // The statuses of the document's funnel by name: their phase and order.
  virtual const std::map<QString, TStatusInfo>& StatusesFunnel() const = 0;
};
