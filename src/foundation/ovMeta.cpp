/*
 * Run-time side of the member tables: reading and writing members through handles, walking class
 * ancestry and making objects by name. The builder templates in the header fill each TMember with
 * type-erased accessors, and the methods here check that the wanted accessor exists before calling
 * it. Values travel as TMetaValue and are unpacked by the strict readers in ovmeta. The class
 * registry is one process-wide map behind a mutex.
 */
#include "ovMeta.h"

#include <QHash>
#include <mutex>

namespace {

// Lock guards Classes. The map does not own the tables, so a registered one must outlive its use;
// those of OV_CLASS are function statics.
struct TRegistry {
  std::mutex Lock;
  QHash<QString, const TMetaClass*> Classes;
};

TRegistry& Registry() {
  // Built on first use, so a registration made during static initialisation finds the map ready.
  static TRegistry registry;
  return registry;
}

[[noreturn]] void WrongValue(const QString& member) {
  throw Exception(QStringLiteral("Member %1: the value has another kind").arg(member));
}

// The held alternative must match exactly, with no conversion: an int64_t 5 offered to a double
// member raises, and so does an empty value.
template <typename T> const T& Alternative(const QString& member, const TMetaValue& value) {
  if (const T* v = std::get_if<T>(&value))
    return *v;
  WrongValue(member);
}

} // namespace

namespace ovmeta {

const char* TypeNameOf(TMemberKind kind, bool single) {
  switch (kind) {
  case TMemberKind::mkInteger:
    return "Integer";
  case TMemberKind::mkInt64:
    return "Int64";
  case TMemberKind::mkFloat:
    // The only kind that looks at `single`. TMember::Apply relies on the two names to tell a float
    // from a double.
    return single ? "Single" : "Double";
  case TMemberKind::mkDateTime:
    return "TDateTime";
  case TMemberKind::mkDate:
    return "TDate";
  case TMemberKind::mkTime:
    return "TTime";
  case TMemberKind::mkBoolean:
    return "Boolean";
  case TMemberKind::mkChar:
    return "Char";
  case TMemberKind::mkText:
    return "string";
  default:
    return "";
  }
}

int64_t IntegerOf(const QString& member, const TMetaValue& value) {
  return Alternative<int64_t>(member, value);
}

double FloatOf(const QString& member, const TMetaValue& value) {
  return Alternative<double>(member, value);
}

bool BooleanOf(const QString& member, const TMetaValue& value) {
  return Alternative<bool>(member, value);
}

QString TextOf(const QString& member, const TMetaValue& value) {
  return Alternative<QString>(member, value);
}

} // namespace ovmeta

// ---- TMember ----------------------------------------------------------------------------------

QString TMember::EnumName(int64_t ordinal) const {
  // With three names, ordinals 0 to 2 give a name, while 3 gives "3" and -1 gives "-1".
  if (ordinal < 0 || ordinal >= int64_t(FEnumNames.size()))
    return QString::number(ordinal);
  const std::string_view name = FEnumNames[std::size_t(ordinal)];
  return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

bool TMember::IsSimple() const {
  return FKind != TMemberKind::mkObject && FKind != TMemberKind::mkList &&
         FKind != TMemberKind::mkRecord;
}

void TMember::Apply(TMemberKind kind) {
  const bool dateOrTime =
      kind == TMemberKind::mkDateTime || kind == TMemberKind::mkDate || kind == TMemberKind::mkTime;
  // The type name is tested because a float has the same kind as a double. Marking renames the
  // type, so a second mark, such as mkTime after mkDate, raises too.
  if (!dateOrTime || FTypeName != QLatin1String("Double"))
    throw Exception(
        QStringLiteral("Member %1: only a double can be marked as a date or time").arg(FName));
  FKind = kind;
  FTypeName = QString::fromLatin1(ovmeta::TypeNameOf(kind, false));
}

void TMember::Fail(const char* what) const {
  throw Exception(QStringLiteral("Member %1 %2").arg(FName, QString::fromLatin1(what)));
}

TMetaValue TMember::Get(TMetaCRef owner) const {
  if (!FGet)
    Fail("is not a readable value");
  // The accessor casts the address without a check, and owner.Class is not compared: the handle
  // must belong to an object whose table holds this member.
  return FGet(owner.Ptr);
}

void TMember::Set(TMetaRef owner, const TMetaValue& value) const {
  if (!FSet)
    Fail("is not a writable value");
  // A value of the wrong kind raises during unpacking, before the member or its setter is touched.
  FSet(owner.Ptr, value);
}

TMetaObject* TMember::Object(TMetaCRef owner) const {
  if (!FObject)
    Fail("is not an object");
  return FObject(owner.Ptr);
}

void TMember::VisitRecord(TMetaCRef owner, const std::function<void(TMetaCRef)>& visit) const {
  if (!FVisitRecord)
    Fail("is not a readable record");
  FVisitRecord(owner.Ptr, visit);
}

void TMember::EditRecord(TMetaRef owner, const std::function<void(TMetaRef)>& edit) const {
  if (!FEditRecord)
    Fail("is not a writable record");
  // A property's setter runs only after `edit` returns, so an exception in `edit` leaves the
  // property as it was. A data member is edited in place and keeps the changes made up to then.
  FEditRecord(owner.Ptr, edit);
}

// ---- TMetaClass -------------------------------------------------------------------------------

TMetaClass::TMetaClass(QString name, const TMetaClass* base, bool isRecord,
                       std::vector<TMember> members, TMetaAttributes attributes, TFactory factory)
    : FName(std::move(name)), FBase(base), FIsRecord(isRecord), FMembers(std::move(members)),
      FAttributes(std::move(attributes)), FFactory(factory) {}

const TMember* TMetaClass::FindMember(QStringView name) const {
  // Case-sensitive. As own members precede inherited ones, a redeclared name yields the derived
  // class's entry.
  for (const TMember& member : FMembers)
    if (member.Name() == name)
      return &member;
  return nullptr;
}

bool TMetaClass::InheritsFrom(const TMetaClass& ancestor) const {
  for (const TMetaClass* cls = this; cls; cls = cls->FBase)
    if (cls == &ancestor)
      return true;
  return false;
}

std::shared_ptr<TMetaObject> TMetaClass::Create() const {
  if (!FFactory)
    throw Exception(QStringLiteral("Class %1 cannot be created by name").arg(FName));
  return FFactory();
}

// ---- TClassRegistry ---------------------------------------------------------------------------

void TClassRegistry::Register(const TMetaClass& cls, const QString& name) {
  // Refused here so that a class found by name can be created.
  if (!cls.CanCreate())
    throw Exception(QStringLiteral("Class %1 cannot be created by name").arg(cls.Name()));
  TRegistry& registry = Registry();
  const std::lock_guard lock(registry.Lock);
  // A new name gets a null entry, which marks it as free. The reference stays valid because
  // nothing else is inserted under the lock.
  const TMetaClass*& entry = registry.Classes[name];
  if (entry && entry != &cls)
    throw Exception(
        QStringLiteral("Name %1 is already registered for class %2").arg(name, entry->Name()));
  entry = &cls;
}

const TMetaClass* TClassRegistry::Find(QStringView name) {
  TRegistry& registry = Registry();
  const std::lock_guard lock(registry.Lock);
  return registry.Classes.value(name.toString(), nullptr);
}
