#pragma once

#include "ovMeta.h"

// Translates the names stored in an element and, recursively, in its sub-elements and list
// items (column, ratio, filter and parameter names, descriptions, ...) into the user's language.
// CRM column titles without a translation ("DEALS:ID") are given the translated entity name.
void TranslateKdxElement(TMetaObject& element);
