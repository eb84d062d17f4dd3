/*
 * Checks that field types convert both ways between enum value, name and ordinal, with a miss
 * answered by a value instead of an exception.
 */
#include "ovTypes.h"

#include <gtest/gtest.h>

TEST(Enum, NamesOrdinalsAndLookups) {
  static_assert(EnumCount<TFieldType>() == 40);
  EXPECT_EQ(EnumName(TFieldType::ftUnknown), "ftUnknown");
  EXPECT_EQ(EnumName(TFieldType::ftMoney), "ftMoney");
  EXPECT_EQ(int(TFieldType::ftMoney), 10);
  EXPECT_EQ(EnumName(TFieldType::ftB24iblock_element), "ftB24iblock_element");
  // A value with no enumerator is named by its number.
  EXPECT_EQ(EnumName(TFieldType(200)), "200");
  EXPECT_EQ(EnumFromName<TFieldType>(u"ftDate"), TFieldType::ftDate);
  EXPECT_EQ(EnumFromName<TFieldType>(u"FTDATE"), std::nullopt);
  EXPECT_EQ(EnumFromName<TFieldType>(u"FTDATE", Qt::CaseInsensitive), TFieldType::ftDate);
  EXPECT_EQ(EnumFromOrdinal<TFieldType>(39), TFieldType::ftB24iblock_element);
  // Forty ordinals run from 0 to 39, so 40 is the first one past the end.
  EXPECT_EQ(EnumFromOrdinal<TFieldType>(40), std::nullopt);
  EXPECT_EQ(EnumFromOrdinal<TFieldType>(-1), std::nullopt);
}
