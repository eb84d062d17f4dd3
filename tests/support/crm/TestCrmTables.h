#pragma once

// The cache tables of the test CRM connector.

#include "CrmUserFields.h"

// Field definitions of every entity: id, name, field_type and the entity in "type".
class TTstCustomFields : public TStandardTable {
public:
  void Init() override {
    TTableBase::Init();
    AddColumn<TcInteger>("id");
    AddColumn<TcString>("name");
    AddColumn<TcInteger>("field_type");
    AddColumn<TcString>("Type", "type");
  }
};

// Leads; the user-field values of a lead come with the lead.
class TTstLeads : public TStandardTable {
public:
  void Init() override {
    TTableBase::Init();
    AddColumn<TcID>("id");
    AddColumn<TcString>("name");
    AddColumn<TcDouble>("price");
    AddColumn<TcInteger>("responsible_user_id");
    AddColumn<TcDateTimeUnix>("updated_at");
  }
  void LinkedTablesToSQL(const TJson& AItem) override {
    if (UserFields())
      UserFields()->JSONArrToSQL(TJson::array({AItem}));
  }
};

// Contacts with composite text ids.
class TTstContacts : public TStandardTable {
public:
  void Init() override {
    TTableBase::Init();
    AddColumn<TcIDString>("id");
    AddColumn<TcString>("name");
  }
};

// Users of the account.
class TTstUsers : public TStandardTable {
public:
  void Init() override {
    TTableBase::Init();
    AddColumn<TcID>("id");
    AddColumn<TcString>("name");
  }
};
