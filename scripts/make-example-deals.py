#!/usr/bin/env python3
"""Writes resources/examples/Deals.csv: the example sales deals, the same file on every run."""

import csv
import datetime
import pathlib
import random

ROWS = 4000
SEED = 20230315
FIRST_DAY = datetime.date(2023, 1, 1)
DAYS = 731  # two years, 2023 and 2024

# Name and how many deals each manager brings in (relative weights) and how often they win.
MANAGERS = [
    ("Anna Sokolova", 1.4, 0.42),
    ("Boris Ivanov", 1.2, 0.35),
    ("Elena Petrova", 1.0, 0.38),
    ("Dmitry Orlov", 0.9, 0.30),
    ("Olga Smirnova", 0.8, 0.45),
    ("José García", 0.7, 0.33),
]
OPEN_STAGES = ["New", "Qualified", "Proposal", "Negotiation"]
SOURCES = [("Website", 4), ("Referral", 2), ("Cold call", 3), ("Exhibition", 1),
           ("Partner", 2), ("Advertising", 2)]
CITIES = [("Moscow", 5), ("Saint Petersburg", 3), ("Kazan", 1), ("Novosibirsk", 1),
          ("Yekaterinburg", 1), ("Nizhny Novgorod", 1), ("Almaty", 1), ("Minsk", 1)]
PRODUCTS = [("Starter", 2500), ("Standard", 9000), ("Professional", 24000),
            ("Enterprise", 85000), ("Consulting", 15000)]
TAGS = ["VIP", "Repeat", "Discount", "Urgent", "Tender", "Online"]
CLIENT_COUNT = 900

HEADER = ["ID", "Date", "Closed", "Manager", "Stage", "Source", "City", "Client", "Product",
          "Amount", "Tags"]


def weighted(rng, pairs):
    names = [name for name, _ in pairs]
    weights = [weight for _, weight in pairs]
    return rng.choices(names, weights)[0]


def deal_day(rng):
    # More deals in the second year and fewer in summer and over the New Year holidays.
    while True:
        offset = rng.randrange(DAYS)
        day = FIRST_DAY + datetime.timedelta(days=offset)
        keep = 0.75 + 0.25 * offset / DAYS
        if day.month in (7, 8):
            keep *= 0.7
        if day.month == 1 and day.day <= 8:
            keep *= 0.3
        if day.weekday() >= 5:
            keep *= 0.25
        if rng.random() < keep:
            return day


def deal(rng, number):
    day = deal_day(rng)
    manager, _, win_rate = rng.choices(MANAGERS, [m[1] for m in MANAGERS])[0]
    product, base = rng.choice(PRODUCTS)
    amount = round(base * rng.lognormvariate(0, 0.35), 2)
    age = (FIRST_DAY + datetime.timedelta(days=DAYS) - day).days  # days left, this one included
    # Deals of the last two months are often still open.
    if age < 60 and rng.random() < 0.6:
        stage, closed = rng.choice(OPEN_STAGES), ""
    else:
        stage = "Won" if rng.random() < win_rate else "Lost"
        closed = (day + datetime.timedelta(days=min(age - 1, rng.randint(1, 90)))).isoformat()
    tags = rng.sample(TAGS, rng.choices([0, 1, 2, 3], [4, 3, 2, 1])[0])
    return [
        str(number),
        day.isoformat(),
        closed,
        manager,
        stage,
        weighted(rng, SOURCES),
        weighted(rng, CITIES),
        f"Client {rng.randint(1, CLIENT_COUNT):03d}",
        product,
        f"{amount:.2f}",
        "|".join(sorted(tags, key=TAGS.index)),
    ]


def main():
    rng = random.Random(SEED)
    deals = sorted((deal(rng, 0) for _ in range(ROWS)), key=lambda row: row[1])
    for number, row in enumerate(deals, start=10001):
        row[0] = str(number)
    target = pathlib.Path(__file__).resolve().parent.parent / "resources/examples/Deals.csv"
    with open(target, "w", encoding="utf-8", newline="") as file:
        writer = csv.writer(file, delimiter=";", lineterminator="\n")
        writer.writerow(HEADER)
        writer.writerows(deals)


if __name__ == "__main__":
    main()
