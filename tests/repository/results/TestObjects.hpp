/*
 * Builds named target objects in one model that this class holds; the per-class factories go
 * through one template that instantiates, initialises and names an element.
 */
#pragma once

#include <string>

#include <boost/uuid/nil_generator.hpp>

#include "ormel/Model.hpp"
#include "support/Models.hpp"
#include "target/Board.hpp"
#include "target/Processor.hpp"

// Target objects of two classes whose qualified names differ in length: "target.Board" (12 code
// units) and "target.Processor" (16).
class TestObjects {
public:
    TestObjects() : model(support::newModel()) {}

    template <class Handle>
    Handle make(std::u16string const& name) {
        ormel::ModelElement element =
            Handle::metaClass()->instantiate(model, boost::uuids::nil_uuid());
        // Initialising comes before naming, so the name is written to an element whose
        // initialisation has already run.
        element->initialize();
        Handle object(element);
        object->setName(name);
        return object;
    }

    target::Board board(std::u16string const& name) { return make<target::Board>(name); }
    target::Processor processor(std::u16string const& name) {
        return make<target::Processor>(name);
    }

private:
    ormel::Model model;
};
