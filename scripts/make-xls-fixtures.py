#!/usr/bin/python3
"""Writes the Excel 97-2003 workbooks of the reader tests into tests/fixtures/xls.

Run once with Debian's python3-xlwt (/usr/bin/python3); the files are committed, so the build
and the tests never need xlwt. Each workbook matches a case of the .xlsx reader tests.
"""
import os
import xlwt

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "xls")


def save(book, name):
    book.save(os.path.join(OUT, name))


def values():
    book = xlwt.Workbook()
    sheet = book.add_sheet("Deals")
    sheet.write(0, 0, "Name")
    sheet.write(1, 0, "Anna")
    sheet.write(2, 0, "Anna")
    save(book, "shared-strings.xls")


def formats():
    book = xlwt.Workbook()
    sheet = book.add_sheet("Sheet1")
    style = lambda code: xlwt.easyxf(num_format_str=code)
    sheet.write(0, 0, 1234.5, style('#,##0.00" rub"'))
    sheet.write(0, 1, 0.256, style("0.00%"))
    sheet.write(0, 2, 45322.75, style("dd.mm.yyyy hh:mm"))
    sheet.write(0, 3, 45322, style("d-mmm-yy"))
    sheet.write(0, 4, 0.1 + 0.2)
    sheet.write(0, 5, True)
    sheet.write(0, 6, 2469)
    save(book, "formats.xls")


def dates1904():
    book = xlwt.Workbook()
    book.dates_1904 = True
    book.add_sheet("Sheet1").write(0, 0, 0, xlwt.easyxf(num_format_str="yyyy-mm-dd"))
    save(book, "dates-1904.xls")


def merged():
    book = xlwt.Workbook()
    sheet = book.add_sheet("Sheet1")
    sheet.write_merge(0, 0, 1, 2, "Sales")
    sheet.write_merge(0, 1, 0, 0, "Region")
    sheet.write(1, 1, "Q1")
    sheet.write(1, 2, "Q2")
    save(book, "merged.xls")


def sheets():
    book = xlwt.Workbook()
    book.add_sheet("First").write(0, 0, "one")
    book.add_sheet("Second").write(4, 2, "two")
    book.add_sheet("Empty")
    book.active_sheet = 1
    save(book, "sheets.xls")


def edges():
    book = xlwt.Workbook()
    sheet = book.add_sheet("Sheet1")
    sheet.write(2, 2, "Title")
    sheet.write(5, 4, 7)
    save(book, "edges.xls")


def table():
    book = xlwt.Workbook()
    sheet = book.add_sheet("Deals")
    sheet.write(0, 0, "Deals of the quarter")
    rows = [("Name", "City", "Sum"), ("Anna", "Omsk", 5), ("Boris", "Tula", 7.5), ("Total:", "", 12.5)]
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value != "":
                sheet.write(r + 2, c, value)
    save(book, "table.xls")


def two_tables():
    book = xlwt.Workbook()
    deals = book.add_sheet("Deals")
    for r, row in enumerate([("Name", "City", "Sum"), ("Anna", "Omsk", 5), ("Boris", "Tula", 7)]):
        for c, value in enumerate(row):
            deals.write(r, c, value)
    cities = book.add_sheet("Cities")
    cities.write(0, 0, "Cities")
    for r, row in enumerate([("City", "Count"), ("Omsk", 3), ("Tula", 4), ("Orel", 5)]):
        for c, value in enumerate(row):
            cities.write(r + 2, c, value)
    save(book, "two-tables.xls")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for make in (values, formats, dates1904, merged, sheets, edges, table, two_tables):
        make()
