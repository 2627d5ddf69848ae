// The drawing database: entities with stable addresses, polyline vertices, layers, groups,
// selection sets, attributes of entities, symbols and the drawing, and symbols.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/records.h"

namespace host {

struct Layer {
    lgl_addr addr;
    std::string name;
    bool on = true;
    bool temporary = false;
};

// A polyline's vertex as stored (the walk fields of polyvert are derived).
struct StoredVertex {
    point pnt;
    double bulge = 0;  // 0: straight
    bool hidden = false;
};

struct Symbol {
    sym_type rec;
    std::vector<entity> entities;           // in order, addresses private to the symbol
    std::vector<attrib> attributes;
};

class Drawing {
public:
    Drawing();

    // Entities in drawing order. Addresses never change and are never reused.
    lgl_addr add(entity& ent);   // fills ent.addr, ent.Next stays nil until another follows
    bool get(const lgl_addr& addr, entity& out) const;
    bool update(const entity& ent);
    bool erase(const lgl_addr& addr);
    std::vector<lgl_addr> addresses() const;          // drawing order, live entities only
    size_t count() const;

    // Polyline vertices (for kind 25 entities that are in the drawing).
    bool setVertices(const lgl_addr& polyline, const std::vector<StoredVertex>& vertices);
    std::vector<StoredVertex> vertices(const lgl_addr& polyline) const;
    bool vertex(const lgl_addr& vertexAddr, polyvert& out) const;

    // Layers. The drawing always has at least one; new entities go on the current one.
    const std::vector<Layer>& layers() const { return layers_; }
    lgl_addr addLayer(const std::string& name, bool temporary = false);
    lgl_addr layerByName(const std::string& name) const;
    lgl_addr currentLayer() const { return currentLayer_; }
    void setCurrentLayer(const lgl_addr& layer);
    void clearLayer(const lgl_addr& layer);           // erases its entities
    void removeLayer(const lgl_addr& layer);          // a temporary layer; not the current one

    // Groups: every entity belongs to one. stopgroup() closes the group being added to.
    int32_t groupOf(const lgl_addr& addr) const;
    void setGroup(const lgl_addr& addr, int32_t group);
    void closeGroup();

    // Selection sets 0..255.
    void clearSet(int32_t set);
    void addToSet(int32_t set, const lgl_addr& addr);
    std::vector<lgl_addr> set(int32_t set) const;

    // Attributes on entities and on the drawing, in the order they were added.
    std::vector<attrib> attributes(const lgl_addr& ent) const;
    void addAttribute(const lgl_addr& ent, attrib& atr);   // gives atr its address
    bool removeAttribute(const lgl_addr& ent, const char* name);
    std::vector<attrib> drawingAttributes() const;
    void addDrawingAttribute(attrib& atr);
    bool updateAttribute(const attrib& atr);               // any attribute, by its address

    // Symbols read or made in this session, by name.
    Symbol* symbol(const std::string& name);
    Symbol& addSymbol(Symbol symbol);

private:
    // Implementation is the host model's; kept here so Drawing stays a value type.
    struct Stored {
        entity ent;
        bool live = true;
        int32_t group = 0;
    };
    std::vector<Stored> entities_;
    std::map<int64_t, std::vector<StoredVertex>> vertices_;
    std::vector<Layer> layers_;
    lgl_addr currentLayer_{};
    int32_t openGroup_ = 1;
    std::map<int32_t, std::vector<lgl_addr>> sets_;
    std::map<int64_t, std::vector<attrib>> entityAttributes_;
    std::vector<attrib> drawingAttributes_;
    std::map<std::string, Symbol> symbols_;
    int32_t nextAttribute_ = 1;
};

}  // namespace host
