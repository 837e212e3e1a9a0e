#pragma once

#include "ormel/Model.hpp"
#include "ormel/ModelElement.hpp"

namespace target::detail {

// Element-level operations behind equalTo and copyFrom; they work on any element, also on
// elements that are not target data.

// Structural equality of equalTo: the same exact class, and equal values of every property that is
// not hidden, derived or read-only. References to target objects compare by exact class and
// identifier, references to other data and composite children recursively; a pair met again
// while it is being compared (a cycle) counts as equal.
bool equalElements(ormel::ModelElement const& a, ormel::ModelElement const& b);

// Copies into target every property that is neither derived nor read-only and that source's class
// has by name with a compatible type: values and sequences by value, composite children as deep
// copies in target's model, other references to the same elements. A single composite child that
// target already holds with source's class is filled in place; composite children that are
// replaced are destroyed, so that none is left behind at the top level.
void copyProperties(ormel::ModelElementImpl& target, ormel::ModelElementImpl const& source);

// A deep copy of source in model: a raw element of source's exact class (no initialiser) with
// source's properties copied as copyProperties does.
ormel::ModelElement copyElement(ormel::ModelElement const& source, ormel::Model const& model);

}  // namespace target::detail
