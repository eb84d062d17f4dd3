#pragma once

// Member tables: what a class or a record tells about its members, so that the XML serializer,
// the SQLite table builder and the CRM model descriptions can walk them without run-time type
// information.
//
// A class that is read and written through a base pointer derives from TMetaObject (directly or
// through its base) and declares its table in its public section:
//
//   class TKDXFilter : public TxmlBaseNamed {
//   public:
//     bool AutoAdded = false;
//     QString InheritsFilter;
//     const std::shared_ptr<TKDXParameters>& Parameters() const { return FParameters; }
//     void SetParameters(std::shared_ptr<TKDXParameters> value);
//
//     OV_CLASS(TKDXFilter, TxmlBaseNamed,
//              OV_PROP(Parameters), OV_FIELD(AutoAdded), OV_FIELD(InheritsFilter))
//   private:
//     std::shared_ptr<TKDXParameters> FParameters;
//   };
//
// The table lists the class's own members in the given order, then those of its base. A class
// at the root of a hierarchy names TMetaObject (or TMetaList) as its base. A record, a plain
// value aggregate read and written by value, declares its table without a base:
//
//   struct TPoint {
//     int32_t X = 0;
//     double Y = 0;
//     OV_RECORD(TPoint, AllFields(), OV_FIELD(X), OV_FIELD(Y))
//   };
//
// Members:
//   OV_FIELD(Name, ...)              the data member `Name`;
//   OV_PROP(Name, ...)               a property read by `Name()` and written by `SetName(value)`;
//   OV_PROP_READ(Name, ...)          a read-only property read by `Name()`;
//   OV_PROP_WITH(Name, get, set, ...) a property with explicit accessors: member function
//                                    pointers or lambdas taking the object; either may be nullptr.
// The kind follows from the member's type: 32- and 64-bit signed integers, float and double,
// bool, an OV_ENUM enumeration, QString, QChar, a record with a table, and a pointer,
// std::shared_ptr or std::unique_ptr to a TMetaObject (an object; a list when it is a TMetaList).
// Objects are properties. The further arguments of a member are, in any order:
//   - TMemberExposure::meHidden / mePublic / mePublished: the exposure (fields are public and
//     properties published unless told otherwise);
//   - TMemberKind::mkDateTime / mkDate / mkTime: a double that holds a date and/or time;
//   - anything else: an attribute of the member, such as AsNode("SQL"), found again with
//     `member.Attributes().Find<AsNode>()`.
// The arguments of OV_CLASS and OV_RECORD that are not members are attributes of the class
// (AllFields(), a table name, ...), found with `cls.Attributes().Find<...>()`.
//
// Members are read and written through TMetaRef/TMetaCRef handles made by MetaRef(object):
//
//   for (const TMember& m : filter.MetaClass().Members())
//     if (m.Kind() == TMemberKind::mkText && m.Readable())
//       qDebug() << m.Name() << std::get<QString>(m.Get(MetaRef(filter)));
//
// Classes are found by name through TClassRegistry, which makes new objects of them.

#include "ovEnum.h"
#include "ovException.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

OV_ENUM(TMemberKind, uint8_t, mkInteger, mkInt64, mkFloat, mkDateTime, mkDate, mkTime, mkBoolean,
        mkEnumeration, mkChar, mkText, mkObject, mkList, mkRecord)
OV_ENUM(TMemberExposure, uint8_t, meHidden, mePublic, mePublished)
OV_ENUM(TMemberSort, uint8_t, msField, msProperty)

class TMetaClass;
namespace ovmeta {
template <typename Self, typename T> struct TMemberBuilder;
}

// Root of the classes whose table is found from the object itself.
class TMetaObject {
public:
  virtual ~TMetaObject() = default;
  virtual const TMetaClass& MetaClass() const = 0;
};

// An object holding a sequence of objects: lets a walk over member tables descend into items.
class TMetaList : public TMetaObject {
public:
  virtual int Count() const = 0;
  virtual TMetaObject* ItemObject(int index) const = 0;
};

// A described object or record: its address as the member accessors take it, and its class.
// Made by MetaRef.
template <typename P> struct TMetaHandle {
  P Ptr = nullptr;
  const TMetaClass* Class = nullptr;

  operator TMetaHandle<const void*>() const requires std::is_same_v<P, void*> {
    return {Ptr, Class};
  }
};
using TMetaRef = TMetaHandle<void*>;
using TMetaCRef = TMetaHandle<const void*>;

// A member value as the generic readers and writers move it: integers and enumeration
// ordinals as int64_t, floats, dates and times as double, Booleans as bool, texts and
// characters as QString.
using TMetaValue = std::variant<std::monostate, int64_t, double, bool, QString>;

// Attributes of a member or a class, each kept under its own type.
class TMetaAttributes {
public:
  template <typename A> void Add(A attribute) {
    FEntries.push_back({&TagOf<A>, std::make_shared<const A>(std::move(attribute))});
  }

  // The attribute of type A given last (a later one overrides an earlier one), or nullptr.
  template <typename A> const A* Find() const {
    for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
      if (it->Tag == &TagOf<A>)
        return static_cast<const A*>(it->Value.get());
    return nullptr;
  }

  template <typename A> bool Has() const { return Find<A>() != nullptr; }
  bool IsEmpty() const { return FEntries.empty(); }

private:
  template <typename A> static inline char TagOf = 0;

  struct TEntry {
    const void* Tag;
    std::shared_ptr<const void> Value;
  };
  std::vector<TEntry> FEntries;
};

// The value of the member is the text of the child element of this name.
struct AsNode {
  explicit AsNode(QString name) : Name(std::move(name)) {}
  QString Name;
};

// Record attribute: every field without AsNode is an attribute named after the field.
struct AllFields {};

// One entry of a member table.
class TMember {
public:
  const QString& Name() const { return FName; }
  TMemberKind Kind() const { return FKind; }
  TMemberSort Sort() const { return FSort; }
  TMemberExposure Exposure() const { return FExposure; }
  bool Readable() const { return bool(FGet) || bool(FObject) || bool(FVisitRecord); }
  bool Writable() const { return FWritable; }
  // The declared type of a value member as the file formats name it: "Integer", "Int64",
  // "Single", "Double", "TDateTime", "TDate", "TTime", "Boolean", "Char", "string"; empty for
  // enumerations, objects and records.
  const QString& TypeName() const { return FTypeName; }
  // The value names of an enumeration, by ordinal.
  std::span<const std::string_view> EnumNames() const { return FEnumNames; }
  // The name of an enumeration ordinal; the ordinal in decimal outside the enumeration.
  QString EnumName(int64_t ordinal) const;
  // The class of an object or list member as declared, or of a record member.
  const TMetaClass* ValueClass() const { return FValueClass ? &FValueClass() : nullptr; }
  const TMetaAttributes& Attributes() const { return FAttributes; }
  bool IsSimple() const;

  // Value members (every kind but object, list and record).
  TMetaValue Get(TMetaCRef owner) const;
  void Set(TMetaRef owner, const TMetaValue& value) const;
  // Object and list members: the object held, nullptr when there is none.
  TMetaObject* Object(TMetaCRef owner) const;
  // Record members: hands the record to `visit`; `edit` may change it, and a record property
  // is then written back through its setter.
  void VisitRecord(TMetaCRef owner, const std::function<void(TMetaCRef)>& visit) const;
  void EditRecord(TMetaRef owner, const std::function<void(TMetaRef)>& edit) const;

private:
  template <typename Self, typename T> friend struct ovmeta::TMemberBuilder;
  void Apply(TMemberExposure exposure) { FExposure = exposure; }
  void Apply(TMemberKind kind);
  template <typename A> void Apply(A&& attribute) {
    FAttributes.Add(std::decay_t<A>(std::forward<A>(attribute)));
  }
  [[noreturn]] void Fail(const char* what) const;

  QString FName;
  TMemberKind FKind = TMemberKind::mkInteger;
  TMemberSort FSort = TMemberSort::msField;
  TMemberExposure FExposure = TMemberExposure::mePublic;
  bool FWritable = false;
  QString FTypeName;
  std::span<const std::string_view> FEnumNames;
  const TMetaClass& (*FValueClass)() = nullptr;
  TMetaAttributes FAttributes;
  std::function<TMetaValue(const void*)> FGet;
  std::function<void(void*, const TMetaValue&)> FSet;
  std::function<TMetaObject*(const void*)> FObject;
  std::function<void(const void*, const std::function<void(TMetaCRef)>&)> FVisitRecord;
  std::function<void(void*, const std::function<void(TMetaRef)>&)> FEditRecord;
};

// The table of a class or record.
class TMetaClass {
public:
  using TFactory = std::shared_ptr<TMetaObject> (*)();

  TMetaClass(QString name, const TMetaClass* base, bool isRecord, std::vector<TMember> members,
             TMetaAttributes attributes, TFactory factory);

  const QString& Name() const { return FName; }
  const TMetaClass* Base() const { return FBase; }
  bool IsRecord() const { return FIsRecord; }
  // Own members first, then the base's.
  std::span<const TMember> Members() const { return FMembers; }
  // The first member of that name, or nullptr.
  const TMember* FindMember(QStringView name) const;
  const TMetaAttributes& Attributes() const { return FAttributes; }
  // True for this class and every class derived from it.
  bool InheritsFrom(const TMetaClass& ancestor) const;
  // A new object made by the class's default constructor; raises when the class has none.
  bool CanCreate() const { return FFactory != nullptr; }
  std::shared_ptr<TMetaObject> Create() const;

private:
  QString FName;
  const TMetaClass* FBase;
  bool FIsRecord;
  std::vector<TMember> FMembers;
  TMetaAttributes FAttributes;
  TFactory FFactory;
};

// Element names mapped to classes that can be made by name.
class TClassRegistry {
public:
  // Registers the class under the name; raises when the name belongs to another class or the
  // class cannot be created. Registering a class again under the same name changes nothing.
  static void Register(const TMetaClass& cls, const QString& name);
  static const TMetaClass* Find(QStringView name);
};

template <typename T>
concept MetaDescribed = requires {
  T::StaticMetaClass();
};

inline TMetaRef MetaRef(TMetaObject& object) {
  return {&object, &object.MetaClass()};
}
inline TMetaCRef MetaRef(const TMetaObject& object) {
  return {&object, &object.MetaClass()};
}
template <MetaDescribed T>
requires(!std::is_base_of_v<TMetaObject, T>) TMetaRef MetaRef(T& record) {
  return {&record, &T::StaticMetaClass()};
}
template <MetaDescribed T>
requires(!std::is_base_of_v<TMetaObject, T>) TMetaCRef MetaRef(const T& record) {
  return {&record, &T::StaticMetaClass()};
}

// ---- Building tables (used through the macros) -----------------------------------------------

namespace ovmeta {

template <typename T>
concept OvEnumeration = std::is_enum_v<T> && requires {
  OvEnumNames(T{});
};

template <typename T> struct PointerTarget { using Type = void; };
template <typename T> struct PointerTarget<T*> { using Type = T; };
template <typename T> struct PointerTarget<std::shared_ptr<T>> { using Type = T; };
template <typename T, typename D> struct PointerTarget<std::unique_ptr<T, D>> { using Type = T; };
template <typename T> using PointerTargetT = typename PointerTarget<std::remove_cvref_t<T>>::Type;

template <typename T>
concept ObjectPointer = std::is_base_of_v<TMetaObject, PointerTargetT<T>>;

template <typename T>
concept Record = MetaDescribed<T> && !std::is_base_of_v<TMetaObject, T>;

template <typename T>
concept Integer = std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, bool> &&
                  (sizeof(T) == 4 || sizeof(T) == 8);

template <typename T> constexpr TMemberKind KindOf() {
  if constexpr (std::is_same_v<T, bool>)
    return TMemberKind::mkBoolean;
  else if constexpr (Integer<T>)
    return sizeof(T) == 4 ? TMemberKind::mkInteger : TMemberKind::mkInt64;
  else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
    return TMemberKind::mkFloat;
  else if constexpr (OvEnumeration<T>)
    return TMemberKind::mkEnumeration;
  else if constexpr (std::is_same_v<T, QChar>)
    return TMemberKind::mkChar;
  else if constexpr (std::is_same_v<T, QString>)
    return TMemberKind::mkText;
  else if constexpr (ObjectPointer<T>)
    return std::is_base_of_v<TMetaList, PointerTargetT<T>> ? TMemberKind::mkList
                                                           : TMemberKind::mkObject;
  else if constexpr (Record<T>)
    return TMemberKind::mkRecord;
  else
    static_assert(sizeof(T) == 0, "this member type has no kind in member tables");
}

const char* TypeNameOf(TMemberKind kind, bool single);
int64_t IntegerOf(const QString& member, const TMetaValue& value);
double FloatOf(const QString& member, const TMetaValue& value);
bool BooleanOf(const QString& member, const TMetaValue& value);
QString TextOf(const QString& member, const TMetaValue& value);

// The owner of a member from the address in a handle: a TMetaObject* for classes, the record
// itself for records.
template <typename C> const C& OwnerOf(const void* p) {
  if constexpr (std::is_base_of_v<TMetaObject, C>)
    return static_cast<const C&>(*static_cast<const TMetaObject*>(p));
  else
    return *static_cast<const C*>(p);
}
template <typename C> C& OwnerOf(void* p) {
  if constexpr (std::is_base_of_v<TMetaObject, C>)
    return static_cast<C&>(*static_cast<TMetaObject*>(p));
  else
    return *static_cast<C*>(p);
}

template <typename T> TMetaValue ToValue(const T& value) {
  constexpr TMemberKind kind = KindOf<T>();
  if constexpr (kind == TMemberKind::mkEnumeration)
    return int64_t(value);
  else if constexpr (kind == TMemberKind::mkChar)
    return value.isNull() ? QString() : QString(value);
  else if constexpr (kind == TMemberKind::mkFloat)
    return double(value);
  else if constexpr (kind == TMemberKind::mkInteger || kind == TMemberKind::mkInt64)
    return int64_t(value);
  else
    return value;
}

template <typename T> T FromValue(const QString& member, const TMetaValue& value) {
  constexpr TMemberKind kind = KindOf<T>();
  if constexpr (kind == TMemberKind::mkEnumeration)
    return T(IntegerOf(member, value));
  else if constexpr (kind == TMemberKind::mkChar) {
    const QString text = TextOf(member, value);
    return text.isEmpty() ? QChar() : text.front();
  } else if constexpr (kind == TMemberKind::mkFloat)
    return T(FloatOf(member, value));
  else if constexpr (kind == TMemberKind::mkInteger || kind == TMemberKind::mkInt64)
    return T(IntegerOf(member, value));
  else if constexpr (kind == TMemberKind::mkBoolean)
    return BooleanOf(member, value);
  else
    return TextOf(member, value);
}

template <typename T> const TMetaClass& StaticClassOf() {
  return T::StaticMetaClass();
}

// Reads a member of an owner of class Self (getter) and writes it (setter); either may be
// nullptr. A getter is a lambda or member function pointer giving the value; a setter takes it.
template <typename Self, typename T> struct TMemberBuilder {
  template <typename Get, typename Set, typename... A>
  static TMember Build(const char* name, TMemberSort sort, Get get, Set set, A&&... args) {
    constexpr TMemberKind kind = KindOf<T>();
    TMember m;
    m.FName = QString::fromUtf8(name);
    m.FKind = kind;
    m.FSort = sort;
    m.FExposure =
        sort == TMemberSort::msField ? TMemberExposure::mePublic : TMemberExposure::mePublished;
    m.FTypeName = QString::fromLatin1(TypeNameOf(kind, std::is_same_v<T, float>));
    m.FWritable = !std::is_null_pointer_v<Set>;
    if constexpr (!std::is_null_pointer_v<Set> && !std::is_member_object_pointer_v<Set>)
      static_assert(std::is_invocable_v<Set, Self&, T>, "the setter does not take the value");
    if constexpr (kind == TMemberKind::mkEnumeration)
      m.FEnumNames = ::EnumNames<T>;
    if constexpr (kind == TMemberKind::mkObject || kind == TMemberKind::mkList) {
      static_assert(!std::is_null_pointer_v<Get>, "an object member needs a getter");
      m.FValueClass = &StaticClassOf<PointerTargetT<T>>;
      m.FObject = [get](const void* p) -> TMetaObject* {
        const auto& held = std::invoke(get, OwnerOf<Self>(p));
        if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(held)>>)
          return held;
        else
          return held.get();
      };
    } else if constexpr (kind == TMemberKind::mkRecord) {
      m.FValueClass = &StaticClassOf<T>;
      if constexpr (!std::is_null_pointer_v<Get>)
        m.FVisitRecord = [get](const void* p, const std::function<void(TMetaCRef)>& visit) {
          const T& record = std::invoke(get, OwnerOf<Self>(p));
          visit(MetaRef(record));
        };
      if constexpr (!std::is_null_pointer_v<Set>) {
        static_assert(!std::is_null_pointer_v<Get>, "a record member needs a getter");
        m.FEditRecord = [get, set](void* p, const std::function<void(TMetaRef)>& edit) {
          Self& owner = OwnerOf<Self>(p);
          if constexpr (std::is_member_object_pointer_v<Set>) {
            edit(MetaRef(std::invoke(set, owner)));
          } else {
            T record = std::invoke(get, std::as_const(owner));
            edit(MetaRef(record));
            std::invoke(set, owner, std::move(record));
          }
        };
      }
    } else {
      if constexpr (!std::is_null_pointer_v<Get>)
        m.FGet = [get](const void* p) { return ToValue<T>(std::invoke(get, OwnerOf<Self>(p))); };
      if constexpr (std::is_member_object_pointer_v<Set>) {
        m.FSet = [set, n = m.FName](void* p, const TMetaValue& v) {
          std::invoke(set, OwnerOf<Self>(p)) = FromValue<T>(n, v);
        };
      } else if constexpr (!std::is_null_pointer_v<Set>) {
        m.FSet = [set, n = m.FName](void* p, const TMetaValue& v) {
          std::invoke(set, OwnerOf<Self>(p), FromValue<T>(n, v));
        };
      }
    }
    (m.Apply(std::forward<A>(args)), ...);
    return m;
  }
};

template <typename Self, typename Ptr, typename... A>
TMember Field(const char* name, Ptr ptr, A&&... args) {
  static_assert(std::is_member_object_pointer_v<Ptr>, "OV_FIELD names a data member");
  using T = std::remove_cvref_t<decltype(std::declval<Self&>().*ptr)>;
  static_assert(!ObjectPointer<T>, "object members are properties (OV_PROP)");
  return TMemberBuilder<Self, T>::Build(name, TMemberSort::msField, ptr, ptr,
                                        std::forward<A>(args)...);
}

// The value type of a setter: its second parameter (a member function pointer or a lambda
// with one parameter).
template <typename S> struct SetterArg : SetterArg<decltype(&S::operator())> {};
template <typename C, typename R, typename V> struct SetterArg<R (C::*)(V)> {
  using Type = std::remove_cvref_t<V>;
};
template <typename C, typename R, typename V> struct SetterArg<R (C::*)(V) const> {
  using Type = std::remove_cvref_t<V>;
};
template <typename R, typename O, typename V> struct SetterArg<R (*)(O, V)> {
  using Type = std::remove_cvref_t<V>;
};
template <typename C, typename R, typename O, typename V> struct SetterArg<R (C::*)(O, V) const> {
  using Type = std::remove_cvref_t<V>;
};

template <typename Self, typename Get, typename Set> auto PropertyType() {
  if constexpr (!std::is_null_pointer_v<Get>)
    return std::type_identity<std::remove_cvref_t<std::invoke_result_t<Get, const Self&>>>{};
  else
    return std::type_identity<typename SetterArg<Set>::Type>{};
}

template <typename Self, typename Get, typename Set, typename... A>
TMember Property(const char* name, Get get, Set set, A&&... args) {
  static_assert(!(std::is_null_pointer_v<Get> && std::is_null_pointer_v<Set>),
                "a property needs a getter or a setter");
  using T = typename decltype(PropertyType<Self, Get, Set>())::type;
  return TMemberBuilder<Self, T>::Build(name, TMemberSort::msProperty, get, set,
                                        std::forward<A>(args)...);
}

// Splits the arguments of a table into members and class attributes.
template <typename A>
void Collect(std::vector<TMember>& members, TMetaAttributes& attributes, A&& arg) {
  if constexpr (std::is_same_v<std::decay_t<A>, TMember>)
    members.push_back(std::forward<A>(arg));
  else
    attributes.Add(std::decay_t<A>(std::forward<A>(arg)));
}

template <typename C> TMetaClass::TFactory FactoryOf() {
  if constexpr (std::is_base_of_v<TMetaObject, C> && !std::is_abstract_v<C> &&
                std::is_default_constructible_v<C>)
    return []() -> std::shared_ptr<TMetaObject> { return std::make_shared<C>(); };
  else
    return nullptr;
}

template <typename C, typename Base, typename... A>
TMetaClass BuildClass(const char* name, A&&... args) {
  static_assert(std::is_base_of_v<TMetaObject, C>, "OV_CLASS is for TMetaObject classes");
  static_assert(std::is_base_of_v<Base, C>, "OV_CLASS names the class's base");
  std::vector<TMember> members;
  TMetaAttributes attributes;
  (Collect(members, attributes, std::forward<A>(args)), ...);
  const TMetaClass* base = nullptr;
  if constexpr (MetaDescribed<Base>) {
    base = &Base::StaticMetaClass();
    members.insert(members.end(), base->Members().begin(), base->Members().end());
  }
  return TMetaClass(QString::fromUtf8(name), base, false, std::move(members), std::move(attributes),
                    FactoryOf<C>());
}

template <typename C, typename... A> TMetaClass BuildRecord(const char* name, A&&... args) {
  static_assert(!std::is_base_of_v<TMetaObject, C>, "OV_RECORD is for plain value aggregates");
  std::vector<TMember> members;
  TMetaAttributes attributes;
  (Collect(members, attributes, std::forward<A>(args)), ...);
  return TMetaClass(QString::fromUtf8(name), nullptr, true, std::move(members),
                    std::move(attributes), nullptr);
}

} // namespace ovmeta

#define OV_FIELD(name, ...) ::ovmeta::Field<OvSelf>(#name, &OvSelf::name __VA_OPT__(, ) __VA_ARGS__)

#define OV_PROP(name, ...)                                                                         \
  ::ovmeta::Property<OvSelf>(                                                                      \
      #name, [](const OvSelf& self) -> decltype(auto) { return self.name(); },                     \
      [](OvSelf& self, auto&& value) {                                                             \
        self.Set##name(std::forward<decltype(value)>(value));                                      \
      } __VA_OPT__(, ) __VA_ARGS__)

#define OV_PROP_READ(name, ...)                                                                    \
  ::ovmeta::Property<OvSelf>(                                                                      \
      #name, [](const OvSelf& self) -> decltype(auto) { return self.name(); },                     \
      nullptr __VA_OPT__(, ) __VA_ARGS__)

#define OV_PROP_WITH(name, getter, setter, ...)                                                    \
  ::ovmeta::Property<OvSelf>(#name, getter, setter __VA_OPT__(, ) __VA_ARGS__)

#define OV_CLASS(Class, Base, ...)                                                                 \
  static const ::TMetaClass& StaticMetaClass() {                                                   \
    using OvSelf [[maybe_unused]] = Class;                                                         \
    static const ::TMetaClass meta =                                                               \
        ::ovmeta::BuildClass<Class, Base>(#Class __VA_OPT__(, ) __VA_ARGS__);                      \
    return meta;                                                                                   \
  }                                                                                                \
  const ::TMetaClass& MetaClass() const override {                                                 \
    return StaticMetaClass();                                                                      \
  }

#define OV_RECORD(Record, ...)                                                                     \
  static const ::TMetaClass& StaticMetaClass() {                                                   \
    using OvSelf [[maybe_unused]] = Record;                                                        \
    static const ::TMetaClass meta =                                                               \
        ::ovmeta::BuildRecord<Record>(#Record __VA_OPT__(, ) __VA_ARGS__);                         \
    return meta;                                                                                   \
  }
