#pragma once

#include <QString>

// Base of the kernel's named objects (ratios, filters), shared through std::shared_ptr.
class TnnNamed {
public:
  TnnNamed() = default;
  explicit TnnNamed(QString AName) : FName(std::move(AName)) {}
  TnnNamed(const TnnNamed&) = delete;
  TnnNamed& operator=(const TnnNamed&) = delete;
  virtual ~TnnNamed() = default;

  const QString& Name() const { return FName; }
  void SetName(const QString& AValue) { FName = AValue; }

private:
  QString FName;
};
