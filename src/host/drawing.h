// The drawing database: entities with stable addresses, polyline vertices, layers, groups,
// selection sets, attributes of entities, symbols and the drawing, and symbols.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/entity_store.h"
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
    point pnt{};
    double bulge = 0;  // 0: straight
    bool hidden = false;
    lgl_addr addr{};   // given by the drawing
};

// Address pages: each kind of record has its own page, offsets count up from 1 and are
// never reused.
namespace addr_page {
constexpr int32_t entity = 1;
constexpr int32_t vertex = 2;
constexpr int32_t attribute = 3;
constexpr int32_t layer = 4;
constexpr int32_t symbol = 5;
}  // namespace addr_page

struct Symbol {
    sym_type rec{};
    std::vector<entity> entities;           // in order; kept in the drawing under owner id
    std::vector<std::vector<StoredVertex>> vertices;  // per entity: a polyline's vertices
    std::vector<std::vector<attrib>> entityAttributes;  // per entity
    std::vector<attrib> attributes;
    int32_t id = 0;                         // owner id of its entities in the drawing
};

// Told before the drawing changes or erases an entity of its own that it already holds
// (the undo history keeps what the entity was).
class ChangeWatcher {
public:
    virtual ~ChangeWatcher() = default;
    virtual void beforeChange(size_t slot) = 0;
};

// Everything the drawing holds about one of its entities, to put it back as it was.
struct EntityImage {
    size_t slot = 0;
    bool live = false;
    entity ent{};  // as last stored (addr and Next nil)
    int32_t group = 0;
    std::vector<StoredVertex> vertices;
    std::vector<attrib> attributes;
};

class Drawing {
public:
    Drawing();

    // Entities in drawing order. Addresses never change and are never reused.
    lgl_addr add(entity& ent);   // fills ent.addr, ent.Next stays nil until another follows
    bool get(const lgl_addr& addr, entity& out) const;
    // As get, and an erased entity as it was last stored.
    bool getKept(const lgl_addr& addr, entity& out) const;
    // A live polygon's or slab's outline as stored, without building the whole entity (as
    // get would); false for other kinds and for addresses get would refuse.
    bool outline(const lgl_addr& addr, StoredOutline& out) const;
    // As outline, and an erased entity's as it was last stored.
    bool keptOutline(const lgl_addr& addr, StoredOutline& out) const;
    // A live entity's colour and line type as stored; false where get would refuse.
    bool look(const lgl_addr& addr, int32_t& color, int32_t& ltype) const;
    bool update(const entity& ent);
    bool erase(const lgl_addr& addr);
    std::vector<lgl_addr> addresses() const;          // drawing order, live entities only
    // The same addresses handed to f one at a time, without a list of them all.
    template <class F>
    void eachAddress(F&& f) const {
        store_.eachLive(0, [&](size_t i) { f(slotAddress(i)); });
    }
    size_t count() const;                             // live entities of the drawing
    // Counts the changes to entities (each addition, change, erasure and putting back) and to
    // which layers show, so a reader can tell whether anything happened since it last looked.
    uint64_t revision() const { return revision_; }
    size_t memoryBytes() const;                       // heap held by the entity store
    // Entities kept for a symbol (owner > 0): readable with get, outside the drawing order.
    lgl_addr addOwned(entity& ent, int32_t owner);
    std::vector<lgl_addr> ownedAddresses(int32_t owner) const;
    int32_t ownerOf(const lgl_addr& addr) const;     // -1: no such entity

    // The undo history's view: an entity of the drawing (not of a symbol), erased or not, as
    // an image; restore makes the slot hold what the image says (live or erased) and tells
    // no watcher. Live entities of the drawing are those of slots where ownedByDrawing holds.
    bool ownedByDrawing(size_t slot) const { return slot < store_.size() && store_.owner(slot) == 0; }
    bool liveSlot(size_t slot) const { return slot < store_.size() && store_.live(slot); }
    EntityImage image(size_t slot) const;
    void restore(const EntityImage& image);
    void revive(size_t slot);  // an erased entity back as it was stored, without its lists
    void watchChanges(ChangeWatcher* w) { watcher_ = w; }
    // Told before an entity's stored fields are written over: a change, or the entity put
    // back as it was (undo). Whatever else a change does is not told.
    void watchRewrites(std::function<void(const lgl_addr&)> f) { rewrites_ = std::move(f); }

    // Polyline vertices (for kind 25 entities that are in the drawing).
    bool setVertices(const lgl_addr& polyline, const std::vector<StoredVertex>& vertices);
    std::vector<StoredVertex> vertices(const lgl_addr& polyline) const;
    bool vertex(const lgl_addr& vertexAddr, polyvert& out) const;

    // Layers. The drawing always has at least one; new entities go on the current one.
    const std::vector<Layer>& layers() const { return layers_; }
    lgl_addr addLayer(const std::string& name, bool temporary = false);
    lgl_addr layerByName(const std::string& name) const;
    const Layer* layerOf(const lgl_addr& layer) const;  // null when it is not a layer
    lgl_addr currentLayer() const { return currentLayer_; }
    void setCurrentLayer(const lgl_addr& layer);
    void clearLayer(const lgl_addr& layer);           // erases its entities
    void removeLayer(const lgl_addr& layer);          // a temporary layer; not the current one

    // Groups: an entity added belongs to the open group; setGroup may put it in another, or in
    // none (0). stopgroup() closes the group being added to. Groups count on from the highest
    // number given; once the largest 32-bit number is taken, new groups take the lowest
    // numbers no entity has.
    int32_t groupOf(const lgl_addr& addr) const;
    void setGroup(const lgl_addr& addr, int32_t group);
    // Moves a live entity to a layer of the drawing; false when either is not there.
    bool setLayer(const lgl_addr& addr, const lgl_addr& layer);
    void closeGroup();
    int32_t openGroup() const { return openGroup_; }
    // Entity-order walk by index (ent_first/ent_next); index -1 when addr is not an entity.
    size_t slotCount() const { return store_.size(); }
    static lgl_addr slotAddress(size_t index);
    static long slotIndex(const lgl_addr& addr);

    // Selection sets 0..255.
    void clearSet(int32_t set);
    void addToSet(int32_t set, const lgl_addr& addr);
    std::vector<lgl_addr> set(int32_t set) const;

    // Attributes on entities and on the drawing, in the order they were added.
    std::vector<attrib> attributes(const lgl_addr& ent) const;
    // The first slot at or after `from` whose entity carries attributes; none: slotCount().
    size_t nextAttributedSlot(size_t from) const;
    void addAttribute(const lgl_addr& ent, attrib& atr);   // gives atr its address
    bool removeAttribute(const lgl_addr& ent, const char* name);
    std::vector<attrib> drawingAttributes() const;
    void addDrawingAttribute(attrib& atr);
    bool updateAttribute(const attrib& atr);               // any attribute, by its address
    bool removeDrawingAttribute(const char* name);

    // Symbols read or made in this session, by name.
    Symbol* symbol(const std::string& name);
    Symbol& addSymbol(Symbol symbol);                      // replaces one of the same name
    Symbol* symbolById(int32_t id);
    void addSymbolAttribute(Symbol& symbol, attrib& atr);  // gives atr its address

    // Layer state.
    bool layerOn(const lgl_addr& layer) const;
    void setLayerOn(const lgl_addr& layer, bool on);
    bool isLayer(const lgl_addr& layer) const;

private:
    static int64_t key(const lgl_addr& a) { return (int64_t(a.page) << 32) | uint32_t(a.ofs); }
    long find(const lgl_addr& addr) const;  // store index of a live entity, or -1
    void beforeChange(size_t slot) {
        ++revision_;
        if (watcher_ != nullptr && store_.owner(slot) == 0) watcher_->beforeChange(slot);
    }
    ChangeWatcher* watcher_ = nullptr;
    std::function<void(const lgl_addr&)> rewrites_;
    void rewrite(size_t slot, const entity& ent) {
        if (rewrites_) rewrites_(slotAddress(slot));
        store_.write(slot, ent);
    }
    lgl_addr nextOf(size_t index) const;
    std::map<int64_t, std::pair<int64_t, size_t>> vertexIndex_;  // vertex -> (polyline, index)
    EntityStore store_;
    uint64_t revision_ = 0;
    size_t liveCount_ = 0;      // live entities of the drawing (owner 0)
    size_t openGroupCount_ = 0; // live entities of the drawing in the open group
    std::map<int64_t, std::vector<StoredVertex>> vertices_;
    std::vector<Layer> layers_;
    // Where each layer is in layers_: by name (the first of a name) and by its address.
    std::unordered_map<std::string, size_t> layerNamed_;
    std::unordered_map<int32_t, size_t> layerAt_;
    void indexLayers();
    // Group numbers once the largest is taken: numbers no entity has, from the lowest up.
    int32_t nextFreeGroup();
    bool groupsWrapped_ = false;
    std::set<int32_t> usedGroups_;  // while wrapped: every number an entity has had
    int32_t freeGroupFrom_ = 1;
    lgl_addr currentLayer_{};
    int32_t openGroup_ = 1;
    std::map<int32_t, std::vector<lgl_addr>> sets_;
    std::map<int64_t, std::vector<attrib>> entityAttributes_;
    std::vector<attrib> drawingAttributes_;
    std::map<std::string, Symbol> symbols_;
    int32_t nextAttribute_ = 1;
    int32_t nextVertex_ = 1;
    int32_t nextLayer_ = 1;
    int32_t nextSymbol_ = 1;
};

}  // namespace host
