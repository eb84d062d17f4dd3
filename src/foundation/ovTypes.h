#pragma once

#include "ovEnum.h"

#include <cstdint>

// Kind of a column of a loaded table. The ordinal is stored in project files and column-type
// lists: never reorder.
OV_ENUM(TFieldType, uint8_t, ftUnknown, ftInteger, ftString, ftBoolean, ftDouble, ftDatetime,
        ftStages, ftFunnel, ftDuration, ftDurationHms, ftMoney, ftIndex, ftIndexDeals, ftIndexLeads,
        ftIndexInvoices, ftIndexQuotes, ftIndexCompanies, ftIndexContacts, ftIndexUsers,
        ftIndexActivities, ftIndexTasks, ftIndexCustomers, ftIndexProducts, ftisMultiple,
        ftisMultipleComma, ftChar, ftEnumeration, ftDate, ftB24crm_status, ftB24crm_category,
        ftB24crm_currency, ftB24crm_company, ftB24crm_contact, ftB24crm_quote, ftB24user,
        ftB24crm_lead, ftB24location, ftB24employee, ftB24iblock_section, ftB24iblock_element)
