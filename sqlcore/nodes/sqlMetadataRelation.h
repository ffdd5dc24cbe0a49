// TSQLMetadataRelation: one foreign key as an application describes it to the event-driven metadata provider.
#pragma once

#include <memory>

class TastContextBase;
class TastTokenList;
class TSQLQualifiedName;
class TSQLQualifiedNamesList;

// The key side's object name and field names, and the child object (item 0 its name, item 1 its
// schema) with its field names, position by position. Owns the four.
class TSQLMetadataRelation
{
public:
    explicit TSQLMetadataRelation(TastContextBase *Context);
    TSQLMetadataRelation(const TSQLMetadataRelation &) = delete;
    TSQLMetadataRelation &operator=(const TSQLMetadataRelation &) = delete;
    ~TSQLMetadataRelation();

    TSQLQualifiedName *ObjectName() const { return FObjectName.get(); }
    TSQLQualifiedNamesList *KeyFields() const { return FKeyFields.get(); }
    TastTokenList *ChildName() const { return FChildName.get(); }
    TSQLQualifiedNamesList *ChildFields() const { return FChildFields.get(); }

private:
    std::unique_ptr<TSQLQualifiedName> FObjectName;
    std::unique_ptr<TSQLQualifiedNamesList> FKeyFields;
    std::unique_ptr<TastTokenList> FChildName;
    std::unique_ptr<TSQLQualifiedNamesList> FChildFields;
};
