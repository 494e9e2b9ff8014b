#pragma once
// The two field extensions: a comment on any value, and on numeric values also the user's
// forcing of a computed value with the value it replaced. Written after the value as the member
// "_f_" + field name with only the members that hold something. Members are looked up when
// asked for: the value clears and copies its extension as a plain JSON node.

#include "datamodel/DataValue.h"

class TDomainDstAbs;

class TSimpleFieldExtension : public TFieldExtensionAbs {
public:
  explicit TSimpleFieldExtension(TDataDstAbs* value) : FValue(value) {
    FKind = TJsonKind::jkObject;
  }
  TJsonValue* CreateChild(const QString& key) override;
  // Nothing to write while every member is empty.
  bool IsEmpty() const override;
  QString GetMenuCaption() override;
  void FillEditMap(TDataEditValuesAbs* map) override;
  void EnsureMembers() override;
  TFieldExtensionAbs* PrepareEditMap(TDataEditValuesAbs* map) override;
  // "Notatka: " + the comment, or '' without one.
  QString GetHintText() override;

  TDataDstAbs* GetOwnerValue() const { return FValue; }
  TDataDstAbs* FindMemberValue(const QString& key) const;

protected:
  // A value of the domain under a new definition that the value owns.
  static TDataDstAbs* MakeMemberValue(TDomainDstAbs* domain, const QString& name,
                                      const QString& title);
  void AddMissing(const QString& key);

  TDataDstAbs* FValue;
};

// The extension of forcable values: "is_forced" and "prior_value" beside the comment.
class TNumericFieldExtension : public TSimpleFieldExtension {
public:
  using TSimpleFieldExtension::TSimpleFieldExtension;
  TJsonValue* CreateChild(const QString& key) override;
  QString GetMenuCaption() override;
  void FillEditMap(TDataEditValuesAbs* map) override;
  void EnsureMembers() override;
  // The dialog forces the value.
  TFieldExtensionAbs* PrepareEditMap(TDataEditValuesAbs* map) override;
  // The comment, then "Wartość wyliczona: " + the prior value while forced.
  QString GetHintText() override;

  bool IsForced() const;
  // The "prior_value" member, made when missing.
  TDataDstAbs* EnsurePriorValue();

private:
  bool ForcingOff() const;
};
