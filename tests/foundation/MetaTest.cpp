/*
 * Describes a few sample types with the OV_ macros and checks what the resulting class tables
 * report and do. A table is reached through StaticMetaClass or, for an object, through the virtual
 * MetaClass. Its members then read and write values through a TMetaRef, which pairs an object with
 * its class. The samples are shaped so that a wrong address, a bypassed setter or a lost attribute
 * shows up as a wrong value. The last tests cover making objects by registered name and refusing a
 * date kind on an integer field.
 */
#include "ovMeta.h"

#include <gtest/gtest.h>

namespace {

// The values count from zero, so Dark is 2 and 9 lies outside the range; the tests below use both
// numbers.
OV_ENUM(TShade, uint8_t, None, Light, Dark)

struct TTableName {
  QString Name;
};
// An attribute can be an empty marker found by its type alone, or carry data as TTableName does.
struct TPrimaryKey {};

// A record is described without a base class. One field has an attribute and the other has none,
// and AllFields belongs to the record itself.
struct TSize {
  int32_t Width = 0;
  double Height = 0;
  OV_RECORD(TSize, AllFields(), OV_FIELD(Width), OV_FIELD(Height, AsNode("H")))
};

class TMetaShape : public TMetaObject {
public:
  QString Comment;
  OV_CLASS(TMetaShape, TMetaObject, OV_FIELD(Comment))
};

// Deriving from TMetaList is what makes a member of this type a list rather than a plain object.
// ItemObject hands out a pointer that the vector still owns, and at() throws for an index out of
// range.
class TMetaItems : public TMetaList {
public:
  std::vector<std::shared_ptr<TMetaShape>> Items;
  int Count() const override { return int(Items.size()); }
  TMetaObject* ItemObject(int index) const override { return Items.at(std::size_t(index)).get(); }
  OV_CLASS(TMetaItems, TMetaList)
};

// A polymorphic base before the described one, so the described part does not start at the
// object's own address.
struct TUnrelated {
  virtual ~TUnrelated() = default;
  char Padding[24] = {};
};

// Has fields and properties of many kinds, with different access, so that one table can be checked
// against the whole range.
class TMetaBox : public TUnrelated, public TMetaShape {
public:
  int32_t Count = 0;
  int64_t Big = 0;
  float Ratio = 0;
  double When = 0;
  bool Visible = false;
  TShade Shade = TShade::None;
  QChar Mark;
  TSize Size;

  const QString& Title() const { return FTitle; }
  // Trimming leaves a trace: a value written through the table arrives without its outer blanks
  // only if the setter was called.
  void SetTitle(const QString& value) { FTitle = value.trimmed(); }
  // Computed and without a setter, so its member can be read but not written.
  int32_t Area() const { return Size.Width * 2; }
  const std::shared_ptr<TMetaShape>& Inner() const { return FInner; }
  void SetInner(std::shared_ptr<TMetaShape> value) { FInner = std::move(value); }
  TMetaItems* Items() const { return FItems.get(); }
  // Returns a copy, so a change made to the result reaches the box only through SetExtent.
  TSize Extent() const { return FExtent; }
  void SetExtent(TSize value) { FExtent = value; }

  // The order here is the order in the table. When has to name its kind, as a double by itself is
  // just a number. The doubled TTableName and AsNode show which of two attributes of one type is
  // found. Secret has a setter but no getter, and the setter can be private because the macro
  // expands inside the class.
  OV_CLASS(TMetaBox, TMetaShape, TTableName{"Boxes"}, TTableName{"BoxesV2"},
           OV_FIELD(Count, TPrimaryKey()), OV_FIELD(Big), OV_FIELD(Ratio),
           OV_FIELD(When, TMemberKind::mkDateTime), OV_FIELD(Visible, TMemberExposure::mePublished),
           OV_FIELD(Shade), OV_FIELD(Mark), OV_FIELD(Size),
           OV_PROP(Title, AsNode("T"), AsNode("TitleText")), OV_PROP_READ(Area), OV_PROP(Inner),
           OV_PROP_READ(Items), OV_PROP(Extent),
           OV_PROP_WITH(Secret, nullptr, &TMetaBox::SetSecret, TMemberExposure::meHidden))

  QString FSecret;

private:
  void SetSecret(const QString& value) { FSecret = value; }
  QString FTitle;
  std::shared_ptr<TMetaShape> FInner;
  // Made together with the box, so Items() has a list from the start, while FInner begins empty.
  std::unique_ptr<TMetaItems> FItems = std::make_unique<TMetaItems>();
  TSize FExtent;
};

// The pure virtual method means no object can be made, which the registry test relies on.
class TMetaAbstract : public TMetaShape {
public:
  virtual void Run() = 0;
  OV_CLASS(TMetaAbstract, TMetaShape)
};

// Throws for an unknown name, so a misspelt member ends the test with that name instead of a null
// dereference.
const TMember& MemberOf(const TMetaClass& cls, const char* name) {
  const TMember* member = cls.FindMember(QString::fromLatin1(name));
  if (!member)
    throw Exception(QStringLiteral("no member %1").arg(QString::fromLatin1(name)));
  return *member;
}

} // namespace

TEST(Meta, TableListsOwnMembersThenTheBasesWithKindsAndSorts) {
  const TMetaClass& cls = TMetaBox::StaticMetaClass();
  EXPECT_EQ(cls.Name(), "TMetaBox");
  EXPECT_EQ(cls.Base(), &TMetaShape::StaticMetaClass());
  EXPECT_FALSE(cls.IsRecord());

  struct TExpected {
    const char* Name;
    TMemberKind Kind;
    TMemberSort Sort;
    TMemberExposure Exposure;
    bool Readable, Writable;
    const char* TypeName;
  };
  using K = TMemberKind;
  using S = TMemberSort;
  using E = TMemberExposure;
  // The box's own members come first in declared order, then Comment from the base. Unless told
  // otherwise, fields are public and properties published. Enumerations, records, objects and
  // lists report an empty type name.
  const TExpected expected[] = {
      {"Count", K::mkInteger, S::msField, E::mePublic, true, true, "Integer"},
      {"Big", K::mkInt64, S::msField, E::mePublic, true, true, "Int64"},
      {"Ratio", K::mkFloat, S::msField, E::mePublic, true, true, "Single"},
      {"When", K::mkDateTime, S::msField, E::mePublic, true, true, "TDateTime"},
      {"Visible", K::mkBoolean, S::msField, E::mePublished, true, true, "Boolean"},
      {"Shade", K::mkEnumeration, S::msField, E::mePublic, true, true, ""},
      {"Mark", K::mkChar, S::msField, E::mePublic, true, true, "Char"},
      {"Size", K::mkRecord, S::msField, E::mePublic, true, true, ""},
      {"Title", K::mkText, S::msProperty, E::mePublished, true, true, "string"},
      {"Area", K::mkInteger, S::msProperty, E::mePublished, true, false, "Integer"},
      {"Inner", K::mkObject, S::msProperty, E::mePublished, true, true, ""},
      {"Items", K::mkList, S::msProperty, E::mePublished, true, false, ""},
      {"Extent", K::mkRecord, S::msProperty, E::mePublished, true, true, ""},
      {"Secret", K::mkText, S::msProperty, E::meHidden, false, true, "string"},
      {"Comment", K::mkText, S::msField, E::mePublic, true, true, "string"},
  };
  // Has to stop the test on a mismatch, because the loop uses one index for both arrays.
  ASSERT_EQ(cls.Members().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const TMember& m = cls.Members()[i];
    SCOPED_TRACE(expected[i].Name);
    EXPECT_EQ(m.Name(), expected[i].Name);
    EXPECT_EQ(m.Kind(), expected[i].Kind);
    EXPECT_EQ(m.Sort(), expected[i].Sort);
    EXPECT_EQ(m.Exposure(), expected[i].Exposure);
    EXPECT_EQ(m.Readable(), expected[i].Readable);
    EXPECT_EQ(m.Writable(), expected[i].Writable);
    EXPECT_EQ(m.TypeName(), expected[i].TypeName);
  }
  // For a member holding a pointer, shared or raw, this is the class pointed to.
  EXPECT_EQ(MemberOf(cls, "Inner").ValueClass(), &TMetaShape::StaticMetaClass());
  EXPECT_EQ(MemberOf(cls, "Items").ValueClass(), &TMetaItems::StaticMetaClass());
  EXPECT_EQ(MemberOf(cls, "Size").ValueClass(), &TSize::StaticMetaClass());
  EXPECT_EQ(cls.FindMember(u"Missing"), nullptr);
}

TEST(Meta, ValuesAreReadAndWrittenThroughTheOwnersOwnAddress) {
  TMetaBox box;
  const TMetaClass& cls = box.MetaClass();
  ASSERT_EQ(&cls, &TMetaBox::StaticMetaClass());
  // MetaClass is virtual, so even a reference to the base part answers with the class of the whole
  // object.
  const TMetaShape& asShape = box;
  EXPECT_EQ(&asShape.MetaClass(), &cls);
  // The two addresses must differ, or the test could not tell a correctly adjusted address from an
  // unadjusted one.
  ASSERT_NE(static_cast<const void*>(&box), static_cast<const void*>(&asShape));

  const TMetaRef ref = MetaRef(box);
  // Integers of any width, and enumerations too, travel as int64_t, floating point as double, and
  // a character as text of which the first letter is taken.
  MemberOf(cls, "Count").Set(ref, int64_t(42));
  // Two to the power of 40 does not fit in 32 bits, so any narrowing on the way would show.
  MemberOf(cls, "Big").Set(ref, int64_t(1) << 40);
  // One half is exact in both float and double, so the comparisons below can be plain equality.
  MemberOf(cls, "Ratio").Set(ref, 0.5);
  MemberOf(cls, "Visible").Set(ref, true);
  MemberOf(cls, "Shade").Set(ref, int64_t(2));
  MemberOf(cls, "Mark").Set(ref, QStringLiteral("xy"));
  MemberOf(cls, "Title").Set(ref, QStringLiteral("  Box  "));
  // Comment belongs to TMetaShape, so the address of the box has to be shifted to that part before
  // the field is reached.
  MemberOf(cls, "Comment").Set(ref, QStringLiteral("note"));
  MemberOf(cls, "Secret").Set(ref, QStringLiteral("s"));
  box.Size.Width = 7;

  EXPECT_EQ(box.Count, 42);
  EXPECT_EQ(box.Big, int64_t(1) << 40);
  EXPECT_EQ(box.Ratio, 0.5f);
  EXPECT_TRUE(box.Visible);
  EXPECT_EQ(box.Shade, TShade::Dark);
  EXPECT_EQ(box.Mark, QChar('x'));
  EXPECT_EQ(box.Title(), "Box");
  EXPECT_EQ(box.Comment, "note");
  EXPECT_EQ(box.FSecret, "s");

  const TMetaCRef cref = ref;
  EXPECT_EQ(std::get<int64_t>(MemberOf(cls, "Count").Get(cref)), 42);
  EXPECT_EQ(std::get<double>(MemberOf(cls, "Ratio").Get(cref)), 0.5);
  EXPECT_EQ(std::get<QString>(MemberOf(cls, "Title").Get(cref)), "Box");
  EXPECT_EQ(std::get<QString>(MemberOf(cls, "Comment").Get(cref)), "note");
  EXPECT_EQ(std::get<int64_t>(MemberOf(cls, "Area").Get(cref)), 14);
  EXPECT_EQ(MemberOf(cls, "Shade").EnumName(2), "Dark");
  // A value without a name comes back as its number in text.
  EXPECT_EQ(MemberOf(cls, "Shade").EnumName(9), "9");
  ASSERT_EQ(MemberOf(cls, "Shade").EnumNames().size(), 3u);

  // In turn: a property without a setter, one without a getter, text offered to an integer, which
  // is not converted, and an object, which is reached with Object rather than Get.
  EXPECT_THROW(MemberOf(cls, "Area").Set(ref, int64_t(1)), Exception);
  EXPECT_THROW(MemberOf(cls, "Secret").Get(cref), Exception);
  EXPECT_THROW(MemberOf(cls, "Count").Set(ref, QStringLiteral("1")), Exception);
  EXPECT_THROW(MemberOf(cls, "Inner").Get(cref), Exception);
}

TEST(Meta, ObjectsListsAndRecordsAreReachedThroughTheirMembers) {
  TMetaBox box;
  const TMetaClass& cls = box.MetaClass();
  const TMember& inner = MemberOf(cls, "Inner");
  EXPECT_EQ(inner.Object(MetaRef(box)), nullptr);
  box.SetInner(std::make_shared<TMetaShape>());
  EXPECT_EQ(inner.Object(MetaRef(box)), box.Inner().get());

  box.Items()->Items.push_back(std::make_shared<TMetaShape>());
  // Object returns the general base pointer; the cast holds because the member's kind is mkList.
  auto* list = static_cast<TMetaList*>(MemberOf(cls, "Items").Object(MetaRef(box)));
  ASSERT_EQ(list, box.Items());
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->ItemObject(0), box.Items()->Items[0].get());

  const TMember& size = MemberOf(cls, "Size");
  // Size is a field, so the change lands in the box's own record.
  size.EditRecord(MetaRef(box), [](TMetaRef record) {
    record.Class->FindMember(u"Width")->Set(record, int64_t(5));
  });
  EXPECT_EQ(box.Size.Width, 5);

  // A record property is copied out, changed and written back through its setter.
  const TMember& extent = MemberOf(cls, "Extent");
  extent.EditRecord(MetaRef(box),
                    [](TMetaRef record) { record.Class->FindMember(u"Height")->Set(record, 2.5); });
  EXPECT_EQ(box.Extent().Height, 2.5);
  double seen = 0;
  // The property yields a copy, so the value is taken out inside the callback rather than keeping
  // the reference.
  extent.VisitRecord(MetaRef(box), [&](TMetaCRef record) {
    seen = std::get<double>(record.Class->FindMember(u"Height")->Get(record));
  });
  EXPECT_EQ(seen, 2.5);

  const TMetaClass& rec = TSize::StaticMetaClass();
  EXPECT_TRUE(rec.IsRecord());
  EXPECT_EQ(rec.Base(), nullptr);
  EXPECT_TRUE(rec.Attributes().Has<AllFields>());
  // Create returns a TMetaObject, which a plain record is not.
  EXPECT_FALSE(rec.CanCreate());
}

TEST(Meta, AttributesOfMembersAndClassesAreFoundByType) {
  const TMetaClass& cls = TMetaBox::StaticMetaClass();
  ASSERT_NE(cls.Attributes().Find<TTableName>(), nullptr);
  // With two attributes of one type the one declared last is found, so "BoxesV2" wins over
  // "Boxes". The same holds for members: Title gives "TitleText", not "T".
  EXPECT_EQ(cls.Attributes().Find<TTableName>()->Name, "BoxesV2");
  EXPECT_FALSE(cls.Attributes().Has<AllFields>());
  EXPECT_TRUE(MemberOf(cls, "Count").Attributes().Has<TPrimaryKey>());
  EXPECT_TRUE(MemberOf(cls, "Big").Attributes().IsEmpty());
  ASSERT_NE(MemberOf(cls, "Title").Attributes().Find<AsNode>(), nullptr);
  EXPECT_EQ(MemberOf(cls, "Title").Attributes().Find<AsNode>()->Name, "TitleText");
  EXPECT_EQ(MemberOf(TSize::StaticMetaClass(), "Height").Attributes().Find<AsNode>()->Name, "H");
}

TEST(Meta, RegistryMakesObjectsOfRegisteredClassesByName) {
  const TMetaClass& box = TMetaBox::StaticMetaClass();
  // Registering the same class again under its name is accepted. Another class under a name
  // already taken raises, as does a class that cannot be created.
  TClassRegistry::Register(box, QStringLiteral("MetaTestBox"));
  TClassRegistry::Register(box, QStringLiteral("MetaTestBox"));
  EXPECT_EQ(TClassRegistry::Find(u"MetaTestBox"), &box);
  // Names are matched with regard to case.
  EXPECT_EQ(TClassRegistry::Find(u"metatestbox"), nullptr);
  EXPECT_THROW(
      TClassRegistry::Register(TMetaShape::StaticMetaClass(), QStringLiteral("MetaTestBox")),
      Exception);
  EXPECT_THROW(TClassRegistry::Register(TMetaAbstract::StaticMetaClass(),
                                        QStringLiteral("MetaTestAbstract")),
               Exception);

  const std::shared_ptr<TMetaObject> made = TClassRegistry::Find(u"MetaTestBox")->Create();
  ASSERT_NE(made, nullptr);
  // Tables are compared by address, since a class has a single one.
  EXPECT_EQ(&made->MetaClass(), &box);
  EXPECT_TRUE(made->MetaClass().InheritsFrom(TMetaShape::StaticMetaClass()));
  EXPECT_FALSE(TMetaShape::StaticMetaClass().InheritsFrom(box));
  EXPECT_THROW(TMetaAbstract::StaticMetaClass().Create(), Exception);
}

TEST(Meta, OnlyDoublesCanHoldDatesAndTimes) {
  // The table is built when StaticMetaClass is called, so the error appears there and can be
  // caught.
  struct TBadDate {
    int32_t When = 0;
    OV_RECORD(TBadDate, OV_FIELD(When, TMemberKind::mkDate))
  };
  EXPECT_THROW(TBadDate::StaticMetaClass(), Exception);
}
