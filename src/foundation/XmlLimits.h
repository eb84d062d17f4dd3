#pragma once

// Bounds an XML text must keep before a parser is given it. The XML parser of the runtime takes
// time that grows with the square of the nesting depth and of the attributes of one element, so
// a small crafted document could hold the program for minutes; a scan of the text finds such a
// document in one cheap pass. The bounds lie far beyond what a stored document reaches: a
// project of 200,000 filters takes about 60 MB, elements are nested about ten deep, and the
// richest element has about twenty attributes.

#include <QString>
#include <QStringView>

struct TXmlLimits {
  qsizetype MaxBytes = qsizetype(128) << 20;
  int MaxDepth = 128;
  int MaxAttributes = 64;
};

// Raises Exception, naming the bound, for a text of more than MaxBytes bytes.
void CheckXmlSize(qsizetype byteCount, const TXmlLimits& limits);
// Raises Exception, naming the bound and the line, for elements nested deeper than MaxDepth or
// an element with more than MaxAttributes attributes; and for a document type definition, so that
// no entity of a file is ever expanded or fetched. Markup past the first malformed construct is
// not looked at: the parser stops there.
void CheckXmlMarkup(QStringView text, const TXmlLimits& limits);
