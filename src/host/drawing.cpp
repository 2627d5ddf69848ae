// The drawing database: entity store with stable addresses, vertices, layers, groups,
// selection sets, attributes and symbols.
#include "host/drawing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace host {

namespace {
// Both parts must match, since each page counts its own offsets from 1: entity 3 and vertex 3
// differ by page alone.
bool sameAddr(const lgl_addr& a, const lgl_addr& b) { return a.page == b.page && a.ofs == b.ofs; }
bool nilAddr(const lgl_addr& a) { return a.page == 0 && a.ofs == 0; }
// Compares without regard to case and stops at a shared terminator, so bytes after it don't
// matter. The limit of 13 fits attribute names, which are stored as 12 characters and a
// terminator: a longer name passed in differs at index 12 and does not match.
bool sameName(const char* a, const char* b) {
    for (int i = 0; i < 13; ++i) {
        char ca = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
        char cb = static_cast<char>(std::tolower(static_cast<unsigned char>(b[i])));
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
    return true;
}
}  // namespace

// The first layer gets offset 1 and is not temporary, so removeLayer refuses it and currentLayer_
// has a real layer from the start.
Drawing::Drawing() {
    currentLayer_ = addLayer("Default");
}

// The offset is the slot plus one, so slot 0 becomes offset 1 and no slot ever gets the nil
// address.
lgl_addr Drawing::slotAddress(size_t index) {
    return lgl_addr{addr_page::entity, static_cast<int32_t>(index + 1)};
}

// Checks the form of the address, not whether the slot exists or is live. Callers must still
// compare the result with the store's size, as find and getKept do.
long Drawing::slotIndex(const lgl_addr& addr) {
    if (addr.page != addr_page::entity || addr.ofs <= 0) return -1;
    return static_cast<long>(addr.ofs) - 1;
}

// The common gate for live entities. It accepts those owned by symbols too, so callers that care
// about ownership test it themselves.
long Drawing::find(const lgl_addr& addr) const {
    long i = slotIndex(addr);
    if (i < 0 || static_cast<size_t>(i) >= store_.size() || !store_.live(static_cast<size_t>(i))) return -1;
    return i;
}

// The link is worked out on each read, so erasing or reviving an entity needs no relinking. With
// slots 0, 1 and 2 owned by 0, 3 and 0, the next of slot 0 is offset 3. The scan passes over dead
// slots and other owners, so long runs of them cost time.
lgl_addr Drawing::nextOf(size_t index) const {
    int32_t owner = store_.owner(index);
    for (size_t j = index + 1; j < store_.size(); ++j)
        if (store_.live(j) && store_.owner(j) == owner) return slotAddress(j);
    return lgl_addr{0, 0};
}

lgl_addr Drawing::add(entity& ent) { return addOwned(ent, 0); }

lgl_addr Drawing::addOwned(entity& ent, int32_t owner) {
    ++revision_;
    // Taken before the store grows: the current size is the index the new entity will have.
    ent.addr = slotAddress(store_.size());
    ent.Next = lgl_addr{0, 0};
    // An entity of the drawing whose layer is nil or unknown falls back to the current layer. A
    // symbol's entity keeps whatever layer it came with.
    if (owner == 0 && !sameAddr(ent.lyr, currentLayer_) && !isLayer(ent.lyr)) ent.lyr = currentLayer_;
    // Symbol entities go into group 0 and stay out of both counters below, which cover the
    // drawing's own entities.
    store_.add(ent, owner, owner == 0 ? openGroup_ : 0);
    if (owner == 0) {
        ++liveCount_;
        ++openGroupCount_;
    }
    return ent.addr;
}

bool Drawing::get(const lgl_addr& addrIn, entity& out) const {
    const lgl_addr addr = addrIn;  // addrIn may be a field of out
    const long i = find(addr);
    if (i < 0) return false;
    store_.read(static_cast<size_t>(i), out);
    // Address and link are set after the read, because both follow from the slot and not from the
    // stored fields.
    out.addr = addr;
    out.Next = nextOf(static_cast<size_t>(i));
    return true;
}

// Leaves out the live test that get makes. Next is still searched among live entities, so an
// erased one points at the live entity that now follows its place.
bool Drawing::getKept(const lgl_addr& addrIn, entity& out) const {
    const lgl_addr addr = addrIn;
    const long i = slotIndex(addr);
    if (i < 0 || static_cast<size_t>(i) >= store_.size()) return false;
    store_.read(static_cast<size_t>(i), out);
    out.addr = addr;
    out.Next = nextOf(static_cast<size_t>(i));
    return true;
}

bool Drawing::look(const lgl_addr& addr, int32_t& color, int32_t& ltype) const {
    const long i = find(addr);
    if (i < 0) return false;
    color = store_.color(static_cast<size_t>(i));
    ltype = store_.ltype(static_cast<size_t>(i));
    return true;
}

bool Drawing::keptOutline(const lgl_addr& addr, StoredOutline& out) const {
    const long i = slotIndex(addr);
    return i >= 0 && static_cast<size_t>(i) < store_.size() && store_.outline(static_cast<size_t>(i), out);
}

bool Drawing::outline(const lgl_addr& addr, StoredOutline& out) const {
    const long i = find(addr);
    return i >= 0 && store_.outline(static_cast<size_t>(i), out);
}

bool Drawing::update(const entity& ent) {
    const long i = find(ent.addr);
    // An entity can't change its kind through an update; a different enttype is refused before
    // anything is touched.
    if (i < 0 || store_.kind(static_cast<size_t>(i)) != ent.enttype) return false;
    // Must come before the rewrite, so that a watcher taking an image still finds the old fields.
    beforeChange(static_cast<size_t>(i));
    if (isLayer(ent.lyr)) {
        rewrite(static_cast<size_t>(i), ent);
    } else {
        entity e = ent;  // the entity keeps its layer
        e.lyr = store_.layer(static_cast<size_t>(i));
        rewrite(static_cast<size_t>(i), e);
    }
    return true;
}

// The slot is marked dead and stays in the store, which keeps the addresses of later entities
// unchanged. Vertices, attributes and set memberships are dropped, so revive alone does not bring
// them back.
bool Drawing::erase(const lgl_addr& addr) {
    const long i = find(addr);
    if (i < 0) return false;
    const size_t k = static_cast<size_t>(i);
    // Must come before the kill and the clean-up below: image reads the live flag, vertices and
    // attributes, and would find them gone afterwards.
    beforeChange(k);
    store_.kill(k);
    if (store_.owner(k) == 0) {
        --liveCount_;
        if (store_.group(k) == openGroup_) --openGroupCount_;
    }
    // Set membership is not part of EntityImage, so an entity put back by restore is in no set
    // until it is added again.
    for (auto& [n, list] : sets_)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const lgl_addr& a) { return sameAddr(a, addr); }),
                   list.end());
    entityAttributes_.erase(key(addr));
    auto v = vertices_.find(key(addr));
    if (v != vertices_.end()) {
        // The index entries go first, because their keys are read from the list that is erased
        // next.
        for (const StoredVertex& sv : v->second) vertexIndex_.erase(key(sv.addr));
        vertices_.erase(v);
    }
    return true;
}

EntityImage Drawing::image(size_t slot) const {
    EntityImage im;
    im.slot = slot;
    im.live = store_.live(slot);
    store_.read(slot, im.ent);
    im.group = store_.group(slot);
    const lgl_addr a = slotAddress(slot);
    im.vertices = vertices(a);
    im.attributes = attributes(a);
    return im;
}

void Drawing::restore(const EntityImage& im) {
    ChangeWatcher* const watcher = watcher_;
    watcher_ = nullptr;  // putting back is not a change to keep
    const size_t k = im.slot;
    const lgl_addr a = slotAddress(k);
    if (!im.live) {
        // Does nothing if the slot is already dead, since find then refuses the address.
        erase(a);
        // This early return has to put the watcher back as well, or later changes would go untold.
        watcher_ = watcher;
        return;
    }
    // Reviving comes first: setVertices below goes through find and would refuse a dead slot.
    revive(k);
    ++revision_;
    rewrite(k, im.ent);
    // revive has counted the entity under its stored group, so the open group's count is corrected
    // on both sides of the move. If the open group is 5 and the entity goes from 4 to 5, the count
    // rises by one.
    if (store_.group(k) != im.group) {
        if (store_.group(k) == openGroup_) --openGroupCount_;
        store_.setGroup(k, im.group);
        if (im.group == openGroup_) ++openGroupCount_;
    }
    // The image's vertices carry their old addresses. These are below nextVertex_ and no longer
    // indexed, so setVertices keeps them.
    if (store_.kind(k) == entPln) setVertices(a, im.vertices);
    if (im.attributes.empty()) entityAttributes_.erase(key(a));
    else entityAttributes_[key(a)] = im.attributes;
    watcher_ = watcher;
}

void Drawing::revive(size_t slot) {
    // A live slot is left alone, so calling this twice does not count the entity twice.
    if (slot >= store_.size() || store_.live(slot)) return;
    ++revision_;
    store_.revive(slot);
    if (store_.owner(slot) != 0) return;
    ++liveCount_;
    if (store_.group(slot) == openGroup_) ++openGroupCount_;
}

std::vector<lgl_addr> Drawing::addresses() const { return ownedAddresses(0); }

std::vector<lgl_addr> Drawing::ownedAddresses(int32_t owner) const {
    std::vector<lgl_addr> out;
    // liveCount_ covers owner 0 alone; for a symbol the list just grows as needed.
    out.reserve(owner == 0 ? liveCount_ : 0);
    store_.eachLive(owner, [&](size_t i) { out.push_back(slotAddress(i)); });
    return out;
}

bool Drawing::setLayer(const lgl_addr& addr, const lgl_addr& layer) {
    const long i = find(addr);
    if (i < 0 || !isLayer(layer)) return false;
    beforeChange(static_cast<size_t>(i));
    store_.setLayer(static_cast<size_t>(i), layer);
    return true;
}

int32_t Drawing::ownerOf(const lgl_addr& addr) const {
    const long i = find(addr);
    return i < 0 ? -1 : store_.owner(static_cast<size_t>(i));
}

size_t Drawing::count() const { return liveCount_; }

size_t Drawing::memoryBytes() const { return store_.memoryBytes(); }

// Replaces the whole list, so adding one vertex means passing the existing ones along with it, as
// polyvert_add does.
bool Drawing::setVertices(const lgl_addr& polyline, const std::vector<StoredVertex>& vertices) {
    const long pi = find(polyline);
    if (pi < 0 || store_.kind(static_cast<size_t>(pi)) != entPln) return false;
    beforeChange(static_cast<size_t>(pi));
    auto& list = vertices_[key(polyline)];
    // Frees the old addresses first. Otherwise vertices passed back in would look taken and be
    // given new addresses.
    for (const StoredVertex& sv : list) vertexIndex_.erase(key(sv.addr));
    list = vertices;
    for (size_t i = 0; i < list.size(); ++i) {
        // A vertex keeps its address; new ones get fresh addresses.
        if (nilAddr(list[i].addr) || list[i].addr.page != addr_page::vertex ||
            list[i].addr.ofs >= nextVertex_ || vertexIndex_.count(key(list[i].addr)) != 0)
            list[i].addr = lgl_addr{addr_page::vertex, nextVertex_++};
        // Indexing inside the loop also catches duplicates within the list. With nextVertex_ at 9
        // and incoming addresses 7, 7 and nil, where 7 was already this polyline's, the first
        // keeps 7 and the others get 9 and 10.
        vertexIndex_[key(list[i].addr)] = {key(polyline), i};
    }
    // The ends are part of the entity's stored fields, so a caller's copy is out of date after
    // this. polyvert_add and addSymbol read the entity again for that reason.
    store_.setPolylineEnds(static_cast<size_t>(pi), list.empty() ? lgl_addr{0, 0} : list.front().addr,
                           list.empty() ? lgl_addr{0, 0} : list.back().addr);
    return true;
}

std::vector<StoredVertex> Drawing::vertices(const lgl_addr& polyline) const {
    auto it = vertices_.find(key(polyline));
    return it == vertices_.end() ? std::vector<StoredVertex>{} : it->second;
}

bool Drawing::vertex(const lgl_addr& vertexAddrIn, polyvert& out) const {
    const lgl_addr vertexAddr = vertexAddrIn;  // may be a field of out
    auto it = vertexIndex_.find(key(vertexAddr));
    if (it == vertexIndex_.end()) return false;
    auto pl = vertices_.find(it->second.first);
    if (pl == vertices_.end()) return false;
    const auto& list = pl->second;
    size_t i = it->second.second;
    // Undoes key(): the page is in the upper 32 bits, the offset in the lower.
    lgl_addr plAddr{static_cast<int32_t>(it->second.first >> 32),
                    static_cast<int32_t>(it->second.first & 0xffffffff)};
    const long pi = find(plAddr);
    bool closed = pi >= 0 && store_.polylineClosed(static_cast<size_t>(pi));
    // The position can be used directly because setVertices rebuilds the index entries together
    // with the list.
    const StoredVertex& v = list[i];
    out = polyvert{};
    out.addr = v.addr;
    out.pnt = v.pnt;
    out.bulge = v.bulge;
    out.shape = v.bulge != 0 ? 1 : 0;
    out.last = i + 1 == list.size();
    out.hidden = v.hidden ? 1 : 0;
    out.Next = out.last ? lgl_addr{0, 0} : list[i + 1].addr;
    // Next is nil at the last vertex even when the polyline is closed; the closing segment shows
    // in nextpnt, which is then the first vertex's point. In an open polyline the last vertex gets
    // its own point.
    if (!out.last) out.nextpnt = list[i + 1].pnt;
    else out.nextpnt = closed ? list.front().pnt : v.pnt;
    if (out.last && !closed) {
        out.shape = 0;  // an open polyline has no segment after its last vertex
        out.bulge = 0;
    }
    return true;
}

lgl_addr Drawing::addLayer(const std::string& name, bool temporary) {
    Layer l;
    l.addr = lgl_addr{addr_page::layer, nextLayer_++};
    l.name = name.empty() ? "Layer" + std::to_string(l.addr.ofs) : name;
    l.temporary = temporary;
    // try_emplace keeps the first layer of a name, so a later one with the same name is reached by
    // address. The size is read before push_back, when it equals the new layer's index.
    layerNamed_.try_emplace(l.name, layers_.size());
    layerAt_[l.addr.ofs] = layers_.size();
    layers_.push_back(l);
    return l.addr;
}

// Removing a layer shifts the positions of those behind it, so both indexes are rebuilt. If the
// first of two layers with one name is gone, the name now leads to the second.
void Drawing::indexLayers() {
    layerNamed_.clear();
    layerAt_.clear();
    for (size_t i = 0; i < layers_.size(); ++i) {
        layerNamed_.try_emplace(layers_[i].name, i);
        layerAt_[layers_[i].addr.ofs] = i;
    }
}

// The pointer goes into layers_, so adding or removing a layer can invalidate it.
const Layer* Drawing::layerOf(const lgl_addr& layer) const {
    if (layer.page != addr_page::layer) return nullptr;
    const auto it = layerAt_.find(layer.ofs);
    return it == layerAt_.end() ? nullptr : &layers_[it->second];
}

lgl_addr Drawing::layerByName(const std::string& name) const {
    const auto it = layerNamed_.find(name);
    return it == layerNamed_.end() ? lgl_addr{0, 0} : layers_[it->second].addr;
}

bool Drawing::isLayer(const lgl_addr& layer) const { return layerOf(layer) != nullptr; }

bool Drawing::layerOn(const lgl_addr& layer) const {
    const Layer* l = layerOf(layer);
    return l != nullptr && l->on;
}

void Drawing::setLayerOn(const lgl_addr& layer, bool on) {
    if (layer.page != addr_page::layer) return;
    // The revision moves when the state really flips; setting a layer to what it already is does
    // not count as a change.
    if (const auto it = layerAt_.find(layer.ofs); it != layerAt_.end() && layers_[it->second].on != on) {
        layers_[it->second].on = on;
        ++revision_;
    }
}

void Drawing::setCurrentLayer(const lgl_addr& layer) {
    if (isLayer(layer)) currentLayer_ = layer;
}

void Drawing::clearLayer(const lgl_addr& layer) {
    // The slots are collected first, so that nothing is erased while the store is being walked.
    // Entities owned by symbols are not visited.
    std::vector<size_t> doomed;
    store_.eachLive(0, [&](size_t i) {
        if (sameAddr(store_.layer(i), layer)) doomed.push_back(i);
    });
    for (size_t i : doomed) erase(slotAddress(i));
}

void Drawing::removeLayer(const lgl_addr& layer) {
    if (sameAddr(layer, currentLayer_) || nilAddr(layer)) return;
    auto it = std::find_if(layers_.begin(), layers_.end(),
                           [&](const Layer& l) { return sameAddr(l.addr, layer); });
    if (it == layers_.end() || !it->temporary) return;
    // Entities go while the layer still exists, so a watcher sees them on a valid layer. The
    // iterator stays good because this does not touch layers_.
    clearLayer(layer);
    layers_.erase(it);
    indexLayers();
}

// Returns 0 both for an entity in no group and for an address that is not live.
int32_t Drawing::groupOf(const lgl_addr& addr) const {
    const long i = find(addr);
    return i < 0 ? 0 : store_.group(static_cast<size_t>(i));
}

void Drawing::setGroup(const lgl_addr& addr, int32_t group) {
    const long i = find(addr);
    if (i < 0) return;
    const size_t k = static_cast<size_t>(i);
    if (group < 0) return;
    beforeChange(k);
    // The entity leaves the open group's count here. It is not added back when the target is the
    // open group, because a new group is then opened with a count of 0.
    if (store_.owner(k) == 0 && store_.group(k) == openGroup_) --openGroupCount_;
    store_.setGroup(k, group);
    if (groupsWrapped_) usedGroups_.insert(group);
    // The open group is now taken: what is added next goes to a group of its own.
    if (group == INT32_MAX || (groupsWrapped_ && group == openGroup_)) {
        // Covers the largest number, where adding one would overflow, and a wrapped open group
        // that has just been taken.
        openGroup_ = nextFreeGroup();
        openGroupCount_ = 0;
    } else if (!groupsWrapped_ && group >= openGroup_) {
        // With group 5 open, moving an entity to 5 opens 6 and moving it to 9 opens 10, while
        // moving it to 3 leaves 5 open.
        openGroup_ = group + 1;
        openGroupCount_ = 0;
    }
}

void Drawing::closeGroup() {
    // A group that holds nothing stays open: an empty stopgroup makes no empty group.
    if (openGroupCount_ == 0) return;
    openGroupCount_ = 0;
    openGroup_ = groupsWrapped_ || openGroup_ == INT32_MAX ? nextFreeGroup() : openGroup_ + 1;
}

// Hands out the lowest number not yet used. With 1, 2 and 4 taken it gives 3, then 5. The search
// position only moves up, so numbers are not tried again, and it stops at INT32_MAX instead of
// overflowing.
int32_t Drawing::nextFreeGroup() {
    if (!groupsWrapped_) {
        groupsWrapped_ = true;
        // Runs once, on the first call; from then on setGroup and this method keep the set up to
        // date.
        store_.eachLive(0, [&](size_t i) { usedGroups_.insert(store_.group(i)); });
    }
    // The group being left is marked too, so it can't be handed out again straight away.
    usedGroups_.insert(openGroup_);
    while (freeGroupFrom_ < INT32_MAX && usedGroups_.count(freeGroupFrom_)) ++freeGroupFrom_;
    const int32_t g = freeGroupFrom_;
    usedGroups_.insert(g);
    return g;
}

void Drawing::clearSet(int32_t set) { sets_.erase(set); }

void Drawing::addToSet(int32_t set, const lgl_addr& addr) {
    // Only live entities enter a set, and erase takes them out again, so a set holds no dead
    // addresses.
    if (find(addr) < 0) return;
    auto& list = sets_[set];
    if (std::none_of(list.begin(), list.end(), [&](const lgl_addr& a) { return sameAddr(a, addr); }))
        list.push_back(addr);
}

std::vector<lgl_addr> Drawing::set(int32_t set) const {
    auto it = sets_.find(set);
    return it == sets_.end() ? std::vector<lgl_addr>{} : it->second;
}

std::vector<attrib> Drawing::attributes(const lgl_addr& ent) const {
    auto it = entityAttributes_.find(key(ent));
    return it == entityAttributes_.end() ? std::vector<attrib>{} : it->second;
}

size_t Drawing::nextAttributedSlot(size_t from) const {
    // Keys of entity slots sort as the slots do (one page, offsets in slot order).
    for (auto it = entityAttributes_.lower_bound(key(slotAddress(from))); it != entityAttributes_.end(); ++it) {
        const lgl_addr a{static_cast<int32_t>(it->first >> 32), static_cast<int32_t>(it->first)};
        if (a.page != addr_page::entity) break;  // later pages hold no entities
        // removeAttribute can leave an empty list behind in the map, so having an entry does not
        // prove that the entity has attributes.
        if (const long i = slotIndex(a); i >= 0 && !it->second.empty()) return static_cast<size_t>(i);
    }
    return slotCount();
}

void Drawing::addAttribute(const lgl_addr& ent, attrib& atr) {
    const long i = find(ent);
    if (i < 0) return;
    beforeChange(static_cast<size_t>(i));
    // Both texts are cut to their field sizes in the caller's record as well, so it matches what
    // is stored. For an entity that is not live, the record is left untouched and gets no address.
    atr.name[12] = '\0';
    atr.str[255] = '\0';
    atr.addr = lgl_addr{addr_page::attribute, nextAttribute_++};
    entityAttributes_[key(ent)].push_back(atr);
}

// Removes the first attribute with a matching name; others of that name stay.
bool Drawing::removeAttribute(const lgl_addr& ent, const char* name) {
    auto it = entityAttributes_.find(key(ent));
    if (it == entityAttributes_.end()) return false;
    auto& list = it->second;
    auto a = std::find_if(list.begin(), list.end(), [&](const attrib& x) { return sameName(x.name, name); });
    if (a == list.end()) return false;
    // The watcher is told while the attribute is still in the list, so an image taken now includes
    // it.
    if (const long i = find(ent); i >= 0) beforeChange(static_cast<size_t>(i));
    list.erase(a);
    return true;
}

std::vector<attrib> Drawing::drawingAttributes() const { return drawingAttributes_; }

// Belongs to no entity, so no watcher is told and the revision stays as it is.
void Drawing::addDrawingAttribute(attrib& atr) {
    atr.name[12] = '\0';
    atr.str[255] = '\0';
    atr.addr = lgl_addr{addr_page::attribute, nextAttribute_++};
    drawingAttributes_.push_back(atr);
}

bool Drawing::removeDrawingAttribute(const char* name) {
    auto a = std::find_if(drawingAttributes_.begin(), drawingAttributes_.end(),
                          [&](const attrib& x) { return sameName(x.name, name); });
    if (a == drawingAttributes_.end()) return false;
    drawingAttributes_.erase(a);
    return true;
}

bool Drawing::updateAttribute(const attrib& atr) {
    // The slot is -1 for lists that belong to the drawing or a symbol, which have no entity to
    // report. For an entity's list the change is announced just before the overwrite, and only if
    // the address was found.
    auto replace = [&](std::vector<attrib>& list, long slot = -1) {
        for (attrib& a : list)
            if (sameAddr(a.addr, atr.addr)) {
                if (slot >= 0) beforeChange(static_cast<size_t>(slot));
                a = atr;
                a.name[12] = '\0';
                a.str[255] = '\0';
                return true;
            }
        return false;
    };
    if (nilAddr(atr.addr)) return false;
    if (replace(drawingAttributes_)) return true;
    // The map is keyed by entity, not by attribute, so finding an attribute's address means going
    // through the lists.
    for (auto& [k, list] : entityAttributes_)
        if (replace(list, find(lgl_addr{static_cast<int32_t>(k >> 32), static_cast<int32_t>(k & 0xffffffff)})))
            return true;
    for (auto& [name, sym] : symbols_)
        if (replace(sym.attributes)) return true;
    return false;
}

// The pointer stays valid while other symbols are added, as map nodes don't move. Adding one of
// the same name overwrites the symbol it points to.
Symbol* Drawing::symbol(const std::string& name) {
    auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : &it->second;
}

Symbol* Drawing::symbolById(int32_t id) {
    for (auto& [name, sym] : symbols_)
        if (sym.id == id) return &sym;
    return nullptr;
}

void Drawing::addSymbolAttribute(Symbol& symbol, attrib& atr) {
    atr.name[12] = '\0';
    atr.str[255] = '\0';
    atr.addr = lgl_addr{addr_page::attribute, nextAttribute_++};
    symbol.attributes.push_back(atr);
}

// Stores the symbol's entities in the drawing under a new owner id, then fills in the links and
// addresses in the symbol's own copies. The returned reference is to the stored symbol, not to the
// one passed in.
Symbol& Drawing::addSymbol(Symbol symbol) {
    std::string name = symbol.rec.name;
    if (Symbol* old = this->symbol(name)) {
        // The old entities are erased by their owner id. The replacement gets a new id, so the two
        // sets of entities can't mix.
        for (const lgl_addr& a : ownedAddresses(old->id)) erase(a);
    }
    symbol.id = nextSymbol_++;
    symbol.rec.addr = lgl_addr{addr_page::symbol, symbol.id};
    std::vector<lgl_addr> addrs;
    // Callers may leave these lists short or empty; sizing them to the entities makes the indexing
    // in the loop valid.
    symbol.vertices.resize(symbol.entities.size());
    symbol.entityAttributes.resize(symbol.entities.size());
    for (size_t i = 0; i < symbol.entities.size(); ++i) {
        entity& e = symbol.entities[i];
        addrs.push_back(addOwned(e, symbol.id));
        if (e.enttype == entPln) {
            // The entity must already be in the store, since setVertices looks it up. Reading it
            // back afterwards gives the symbol's copy the end addresses.
            setVertices(e.addr, symbol.vertices[i]);
            get(e.addr, e);
        }
        for (attrib& a : symbol.entityAttributes[i]) addAttribute(e.addr, a);
    }
    // Each entity was last when it was added, so its Next was nil; the links can be filled in once
    // all addresses are known.
    for (size_t i = 0; i < symbol.entities.size(); ++i)
        symbol.entities[i].Next = i + 1 < addrs.size() ? addrs[i + 1] : lgl_addr{0, 0};
    symbol.rec.frstent = addrs.empty() ? lgl_addr{0, 0} : addrs.front();
    symbol.rec.lastent = addrs.empty() ? lgl_addr{0, 0} : addrs.back();
    symbol.rec.num = static_cast<int32_t>(addrs.size());
    // New addresses replace whatever the attributes arrived with, so they can't clash with ones
    // already given out.
    for (attrib& a : symbol.attributes) a.addr = lgl_addr{addr_page::attribute, nextAttribute_++};
    // Comes last because the move empties the local symbol; the name was copied at the start so
    // that it can still be used here.
    symbols_[name] = std::move(symbol);
    return symbols_[name];
}

}  // namespace host
