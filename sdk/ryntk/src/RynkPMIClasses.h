#pragma once
#include <cstddef>
#include <string>

#include "ryntk/RynkPMIEntity.h"

// The registry of the PMI class table: what the factory, the file records and the text form know of each
// class and field.
namespace rynk_pmi
{
enum class Shape
{
    Single,
    List,
    Array
};
enum class Kind
{
    Int,
    Real,
    Text,
    Vector,
    Child // sub-objects of the class `make` makes
};

struct ClassInfo
{
    int id;
    const char* name;
    const char* text; // the text form's name; null for classes between others
    RynkPMIGenericEntity* (*make)();
};

struct FieldInfo
{
    int owner; // the class id of the table row that declares the field
    int number;
    const char* name;
    Shape shape;
    Kind kind;
    RynkPMIGenericEntity* (*make)(); // for Kind::Child
};

// The classes whose entities are of their own type (createPMI makes them), by type id or text name.
const ClassInfo* classById(int id);
const ClassInfo* classByText(const std::string& text);
const ClassInfo* classes(std::size_t& count);
// The field of that number, or that name, that the entity's class has; null when it has none.
const FieldInfo* fieldOf(const RynkPMIGenericEntity* entity, int number);
const FieldInfo* fieldOf(const RynkPMIGenericEntity* entity, const std::string& name);
const FieldInfo* fields(std::size_t& count);
// Whether the value has what the field holds: one value (three reals for a vector, a sub-object) or any
// number of values of the field's kind, and nothing of the others.
bool fits(const FieldInfo& field, const RynkPMIGenericEntity::FieldValue& value);
// Lets the node's PMI entities find those they name by id (RynkPMIGenericEntity::linkEntities).
void linkNodeEntities(RynkHierarchy* node);
} // namespace rynk_pmi
