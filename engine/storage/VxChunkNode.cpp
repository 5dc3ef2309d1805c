/*
 * Holds an archive's chunks as an in-memory tree and converts it to and from the chunk format.
 * Each node owns a memory block stream for its contents. It links its children in a list with a
 * tail pointer and a rising order counter, plus a name index that findChild builds once a folder
 * is large. appendChild, setName, clear and the destructor keep that index in step. Reading,
 * writing, sizing and destruction work without recursion: read keeps a stack of open levels,
 * writing and sizing share a pre-order walk, and destruction lifts grandchildren into the dying
 * node's list.
 */
#include "engine/storage/VxChunkNode.h"

#include "engine/storage/IVxStream.h"
#include "engine/storage/VxDynamicBlockStream.h"

#include <vector>

namespace {

uint32_t readLittleEndian(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8
        | static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void writeLittleEndian(unsigned char* bytes, uint32_t value)
{
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
    bytes[2] = static_cast<unsigned char>(value >> 16);
    bytes[3] = static_cast<unsigned char>(value >> 24);
}

uint32_t bytesLeft(IVxInputStream& in)
{
    const uint32_t size = in.getSize();
    const uint32_t position = in.getPosition();
    return position < size ? size - position : 0;
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Walks the subtree below root in pre-order, root first, with no recursion.
template <typename Visit>
bool walkPreOrder(const VxChunkNode* root, Visit visit)
{
    std::vector<const VxChunkNode*> resume;   // next sibling of each open level
    const VxChunkNode* node = root;
    for (;;) {
        if (!visit(*node)) {
            return false;
        }
        if (node->children.first) {
            // The root's own siblings are outside the walk, so its resume slot is null; when the
            // root's children run out, the walk ends instead of leaving the subtree.
            resume.push_back(node == root ? nullptr : node->next);
            node = node->children.first;
            continue;
        }
        const VxChunkNode* following = node == root ? nullptr : node->next;
        // A node with no next sibling climbs back through finished levels until one still has a
        // sibling waiting. For a leaf three levels deep with no siblings anywhere, every slot is
        // popped and the walk ends.
        while (!following && !resume.empty()) {
            following = resume.back();
            resume.pop_back();
        }
        if (!following) {
            return true;
        }
        node = following;
    }
}

} // namespace

// Every node gets its own empty block stream, reachable as both stream and block; the destructor
// deletes it through stream.
VxChunkNode::VxChunkNode(VxChunkNode* parent)
{
    VxDynamicBlockStream* contents = new VxDynamicBlockStream(0);
    stream = contents;
    block = contents;
    if (parent) {
        parent->appendChild(this);
    }
}

VxChunkNode::~VxChunkNode()
{
    destroyChildren();
    delete stream;
    if (parent) {
        if (parent->lastChild == this) {
            // Moves the parent's tail back first, so a later append links behind the right node.
            parent->lastChild = prev;
        }
        parent->unindexChild(this);   // the list links unlink it after
    }
}

// Below this many children a walk is as quick as hashing.
constexpr uint32_t VX_CHUNK_INDEX_THRESHOLD = 16;

void VxChunkNode::appendChild(VxChunkNode* child)
{
    child->list = &children;
    child->prev = lastChild;
    child->next = nullptr;
    if (lastChild) {
        lastChild->next = child;
    } else {
        children.first = child;
    }
    children.count++;
    lastChild = child;
    child->parent = this;
    // Order rises with every append and is never reused, so it ranks siblings even after removals.
    // findChild relies on it because an index bucket holds equal hashes in no set order.
    child->order = nextOrder++;
    // Unnamed children stay out of the index, since no text can match them.
    if (index && child->name.getData()) {
        index->emplace(child->nameHash, child);
    }
}

void VxChunkNode::unindexChild(VxChunkNode* child)
{
    if (index && child->name.getData()) {
        auto range = index->equal_range(child->nameHash);
        for (auto at = range.first; at != range.second; ++at) {
            if (at->second == child) {
                index->erase(at);
                break;
            }
        }
    }
}

VxChunkNode* VxChunkNode::findChild(const char* text) const
{
    if (!text) {
        return nullptr;
    }
    const uint32_t textHash = hashName(text, 0);
    // With fewer than 16 children and no index yet, a linear walk is used. A folder of 16 or more
    // gets its index built here on the first lookup and keeps it afterwards, even if it shrinks
    // below 16.
    if (children.count < VX_CHUNK_INDEX_THRESHOLD && !index) {
        for (VxChunkNode* child = children.first; child; child = child->next) {
            if (child->isNamed(text, textHash)) {
                return child;
            }
        }
        return nullptr;
    }
    if (!index) {
        index.reset(new NameIndex());
        index->reserve(children.count);
        for (VxChunkNode* child = children.first; child; child = child->next) {
            if (child->name.getData()) {
                index->emplace(child->nameHash, child);
            }
        }
    }
    VxChunkNode* found = nullptr;
    auto range = index->equal_range(textHash);
    for (auto at = range.first; at != range.second; ++at) {
        VxChunkNode* child = at->second;
        // Several children may share a name, or only a hash, so the lowest order wins, matching
        // what the linear walk would return.
        if (child->isNamed(text, textHash) && (!found || child->order < found->order)) {
            found = child;
        }
    }
    return found;
}

void VxChunkNode::destroyChildren()
{
    // Deep trees would overflow the stack if each node destroyed its own
    // children: lift grandchildren up to this list and delete only leaves.
    // Each node is lifted at most once. A lifted node's parent becomes this
    // node, whose index and tail are dropped first: all of it is going.
    index.reset();
    lastChild = nullptr;
    while (VxChunkNode* child = children.first) {
        if (VxChunkNode* grandchild = child->children.first) {
            child->index.reset();
            child->lastChild = nullptr;
            // The grandchild is put at the front of this list and handled next; child is deleted
            // only when a turn finds it without children.
            children.addFirst(grandchild);
            grandchild->parent = this;
        } else {
            // Clearing parent keeps the destructor from touching this node's index or tail, both
            // already reset.
            child->parent = nullptr;
            delete child;
        }
    }
}

void VxChunkNode::clear()
{
    kind = 0;
    // Unindexed before the name goes, since unindexChild finds the entry by the current hash.
    if (parent) {
        parent->unindexChild(this);
    }
    name.release();
    nameHash = 0;
    block->release();
    destroyChildren();
}

void VxChunkNode::setName(const char* text)
{
    // Unindexed under the old hash before the name changes, then re-added under the new one if the
    // parent has an index.
    if (parent) {
        parent->unindexChild(this);
    }
    name = text;
    nameHash = name.getData() ? hashName(name.getData(), 0) : 0;
    if (parent && parent->index && name.getData()) {
        parent->index->emplace(nameHash, this);
    }
}

bool VxChunkNode::isNamed(const char* text, uint32_t textHash) const
{
    // The hash test rejects most names at once; the text compare below only confirms a match.
    if (nameHash != textHash || !name.getData() || !text) {
        return false;
    }
    const char* own = name.getData();
    // Walks both strings together. Reaching the terminator here with every byte equal means the
    // other string ended too, because a differing terminator would fail the compare first.
    for (;; ++own, ++text) {
        if (lowerAscii(*own) != lowerAscii(*text)) {
            return false;
        }
        if (*own == '\0') {
            return true;
        }
    }
}

bool VxChunkNode::readChunk(IVxInputStream& in, uint32_t& childCount)
{
    unsigned char header[VX_CHUNK_HEADER_SIZE];
    if (in.read(header, VX_CHUNK_HEADER_SIZE) != VX_CHUNK_HEADER_SIZE) {
        return false;
    }
    // Header words in order: data size, kind, child count, flags.
    const uint32_t dataSize = readLittleEndian(header);
    kind = static_cast<int32_t>(readLittleEndian(header + 4));
    childCount = readLittleEndian(header + 8);
    const uint32_t flags = readLittleEndian(header + 12);
    if (flags & 1u) {
        if (!in.readString(name)) {
            name.release();
            return false;
        }
        nameHash = hashName(name.getData(), 0);
    }
    // Checked after the name is read, against what the stream still holds, so a corrupt size never
    // reaches allocate.
    if (dataSize > bytesLeft(in)) {
        return false;
    }
    if (dataSize != 0) {
        block->allocate(dataSize);
        void* bytes = block->lock();
        // A failed allocation leaves no buffer, so lock gives null and the chunk fails as a short
        // read.
        const uint32_t got = bytes ? in.read(bytes, dataSize) : 0;
        block->unlock();
        if (got != dataSize) {
            return false;
        }
    }
    return true;
}

bool VxChunkNode::read(IVxInputStream& in)
{
    clear();
    struct Level {
        VxChunkNode* node;
        uint32_t childrenLeft;
    };
    std::vector<Level> open;
    // Every announced child still to come needs at least a header, so the
    // children promised can never outnumber the bytes left / 16.
    uint64_t promised = 0;
    uint32_t childCount = 0;
    if (!readChunk(in, childCount)) {
        clear();
        return false;
    }
    VxChunkNode* node = this;
    for (;;) {
        if (childCount > 0) {
            promised += childCount;
            // For example, a header promising 3 children with 40 bytes left fails, since 40 / 16
            // is 2.
            if (promised > bytesLeft(in) / VX_CHUNK_HEADER_SIZE) {
                clear();
                return false;
            }
            open.push_back(Level{node, childCount});
        }
        // Drops levels whose children are all read; the next child belongs to the deepest level
        // still open.
        while (!open.empty() && open.back().childrenLeft == 0) {
            open.pop_back();
        }
        if (open.empty()) {
            return true;
        }
        Level& level = open.back();
        level.childrenLeft--;
        // This child is now being read, so it no longer counts as promised; its own children are
        // added on the next turn.
        promised--;
        // Appended to the open level's node, so siblings keep file order.
        node = new VxChunkNode(level.node);
        if (!node->readChunk(in, childCount)) {
            // Clearing this node destroys every node read so far, including the half-read one.
            clear();
            return false;
        }
    }
}

bool VxChunkNode::writeChunk(IVxOutputStream& out) const
{
    const uint32_t dataSize = stream->getSize();
    unsigned char header[VX_CHUNK_HEADER_SIZE];
    writeLittleEndian(header, dataSize);
    writeLittleEndian(header + 4, static_cast<uint32_t>(kind));
    writeLittleEndian(header + 8, children.count);
    // Only bit 0 of flags is ever set, and only for named chunks.
    writeLittleEndian(header + 12, name.getData() ? 1u : 0u);
    if (out.write(header, VX_CHUNK_HEADER_SIZE) != VX_CHUNK_HEADER_SIZE) {
        return false;
    }
    if (name.getData() && !out.writeString(name.getData())) {
        return false;
    }
    if (dataSize != 0) {
        const void* bytes = block->lock();
        const uint32_t written = out.write(bytes, dataSize);
        block->unlock();
        if (written != dataSize) {
            return false;
        }
    }
    return true;
}

bool VxChunkNode::write(IVxOutputStream& out) const
{
    // Stops at the first chunk that fails; the pre-order walk matches the order read expects.
    return walkPreOrder(this, [&out](const VxChunkNode& node) { return node.writeChunk(out); });
}

uint64_t VxChunkNode::getArchiveSize() const
{
    uint64_t total = 0;
    walkPreOrder(this, [&total](const VxChunkNode& node) {
        // Per chunk: 16 header bytes, the contents and, for a named chunk, its characters plus one
        // for the NUL. A name "ab" with 10 content bytes adds 16 + 10 + 3 = 29.
        total += VX_CHUNK_HEADER_SIZE + node.stream->getSize();
        if (node.name.getData()) {
            for (const char* c = node.name.getData(); *c; ++c) {
                total++;
            }
            total++;
        }
        return true;
    });
    return total;
}
