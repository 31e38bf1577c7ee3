#include "engine/physics/Broadphase.h"

namespace engine::physics_detail {

namespace {

void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}

void ListRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0])
        item->links[0]->links[1] = item->links[1];
    else
        list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

}  // namespace

void Broadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin, const btVector3& aabbMax,
                         btDispatcher*) {
    auto* proxy = static_cast<btDbvtProxy*>(absProxy);
    ATTRIBUTE_ALIGNED16(btDbvtVolume) aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool collide = false;
    if (proxy->stage == STAGECOUNT) {  // from the resting tree into the moving one
        m_sets[1].remove(proxy->leaf);
        proxy->leaf = m_sets[0].insert(aabb, proxy);
        collide = true;
    } else {
        ++m_updates_call;
        if (Intersect(proxy->leaf->volume, aabb)) {  // moved: refit only when it left its tree box
            const btVector3 delta = aabbMin - proxy->m_aabbMin;
            btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * m_prediction);
            if (delta[0] < 0) velocity[0] = -velocity[0];
            if (delta[1] < 0) velocity[1] = -velocity[1];
            if (delta[2] < 0) velocity[2] = -velocity[2];
            if (m_sets[0].update(proxy->leaf, aabb, velocity, gDbvtMargin)) {
                ++m_updates_done;
                collide = true;
            }
        } else {  // teleported
            m_sets[0].update(proxy->leaf, aabb);
            ++m_updates_done;
            collide = true;
        }
    }
    ListRemove(proxy, m_stageRoots[proxy->stage]);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    proxy->stage = m_stageCurrent;
    ListAppend(proxy, m_stageRoots[m_stageCurrent]);
    if (collide) {
        m_needcleanup = true;
        if (!m_deferedcollide) {
            CollideLeaf(m_sets[1], proxy->leaf);
            CollideLeaf(m_sets[0], proxy->leaf);
        }
    }
}

void Broadphase::CollideLeaf(const btDbvt& tree, const btDbvtNode* leaf) {
    const btDbvtNode* root = tree.m_root;
    if (!root || root == leaf || !Intersect(root->volume, leaf->volume)) return;
    auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
    const btDbvtVolume& box = leaf->volume;
    // Nodes are tested as they are pushed: the same nodes are visited in the same order as testing
    // them when popped, with fewer pushes. A tree of n leaves is at most n deep.
    const size_t need = static_cast<size_t>(tree.m_leaves) + 2;
    if (stack_.size() < need) stack_.resize(need);
    const btDbvtNode** stack = stack_.data();
    size_t depth = 0;
    stack[depth++] = root;
    do {
        const btDbvtNode* n = stack[--depth];
        if (n->isinternal()) {
            // Bullet's walk takes the second child first.
            const btDbvtNode* c0 = n->childs[0];
            const btDbvtNode* c1 = n->childs[1];
            if (c0 != leaf && Intersect(c0->volume, box)) stack[depth++] = c0;
            if (c1 != leaf && Intersect(c1->volume, box)) stack[depth++] = c1;
        } else {
            m_paircache->addOverlappingPair(static_cast<btBroadphaseProxy*>(n->data), proxy);
            ++m_newpairs;
        }
    } while (depth);
}

}  // namespace engine::physics_detail
