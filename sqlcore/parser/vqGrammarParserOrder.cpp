// The order keys of kept rule results (see TvqGrammarParser::Recognize): where paths that entered a
// reused rule at several tokens are grafted, the order one run over all of them would have left them in.
#include "sqlcore/parser/vqGrammarParser.h"

#include <algorithm>

int32_t TvqGrammarParser::TKeyWalk::Next()
{
    if (At == Items.size() || Items[At].Graft)
        throw EvqGrammarError("a kept rule result has no decision where its rule makes one");
    return Items[At++].Decision;
}

int32_t TvqGrammarParser::AddKeyNode(int32_t Parent, int32_t Value, bool First)
{
    const auto n = static_cast<int32_t>(FKeyNodes.size());
    FKeyNodes.push_back({Value});
    if (Parent < 0)
        return n;
    TKeyNode &p = FKeyNodes[static_cast<std::size_t>(Parent)];
    if (p.First < 0) {
        p.First = p.Last = n;
    } else if (First) {
        FKeyNodes[static_cast<std::size_t>(n)].Next = p.First;
        p.First = n;
    } else {
        FKeyNodes[static_cast<std::size_t>(p.Last)].Next = n;
        p.Last = n;
    }
    return n;
}

void TvqGrammarParser::CollectKeyItems(const TvqWayPoint *Head, std::vector<TKeyItem> &Out)
{
    // The results kept since the last look, listed by their paths.
    for (; FReusedIndexed < FReusedCount; ++FReusedIndexed) {
        const TReusedResult &r = FReused[FReusedIndexed];
        for (std::size_t k = 0; k < r.Paths.size(); ++k)
            FReusedPaths.emplace(r.Paths[k], std::pair<int32_t, int32_t>(static_cast<int32_t>(FReusedIndexed),
                                                                         static_cast<int32_t>(k)));
    }
    for (const TvqWayPoint *q = Head; q;) {
        if (IsWayPointLink(q)) {
            const TvqWayPoint *target = WayPointLinkTarget(q);
            if (FReusedPaths.count(target))
                Out.push_back({0, target});
            else
                CollectKeyItems(target, Out);
        } else if (q->Decision != kNoDecision) {
            Out.push_back({q->Decision, nullptr});
        }
        q = q->Parent;
    }
}

int32_t TvqGrammarParser::KeyAt(TReusedResult &R, std::size_t Index)
{
    if (R.KeyRoots.size() != R.Paths.size())
        R.KeyRoots.assign(R.Paths.size(), -1);
    if (R.KeyRoots[Index] >= 0)
        return R.KeyRoots[Index];
    TKeyWalk walk;
    CollectKeyItems(R.Paths[Index], walk.Items);
    std::reverse(walk.Items.begin(), walk.Items.end());
    walk.Position = R.Position;
    const int32_t root = AddKeyNode(-1, kPart, false);
    FKeyNodes[static_cast<std::size_t>(root)].Link = R.Body;
    OrderKey(R.Body, walk, root);
    FKeyNodes[static_cast<std::size_t>(root)].Size = walk.Leaves;
    if (walk.At != walk.Items.size())
        throw EvqGrammarError("a kept rule result has decisions its rule does not make");
    R.KeyRoots[Index] = root;
    return root;
}

void TvqGrammarParser::OrderKey(int Element, TKeyWalk &W, int32_t Parent)
{
    for (;;) {
        const TvqPackedElement &e = Packed(Element);
        switch (e.Kind) {
        case TvqGrammarExpr::Token:
            ++W.Position;
            return;
        case TvqGrammarExpr::RuleRef: {
            if (!(e.Flags & TvqPackedElement::pfReused)) {
                Element = e.Link;
                continue;
            }
            // A reused rule stands as one node: its key spliced in where the path grafted a kept result
            // of it at this token, else a part holding what the path's own run did in it.
            const int32_t node = AddKeyNode(Parent, kPart, false);
            if (W.At < W.Items.size() && W.Items[W.At].Graft) {
                const std::pair<int32_t, int32_t> at = FReusedPaths.at(W.Items[W.At].Graft);
                TReusedResult &r = FReused[static_cast<std::size_t>(at.first)];
                if (r.Body == e.Link && r.Position == W.Position) {
                    ++W.At;
                    const int32_t key = KeyAt(r, static_cast<std::size_t>(at.second));
                    FKeyNodes[static_cast<std::size_t>(node)].Value = kSplice;
                    FKeyNodes[static_cast<std::size_t>(node)].Link = key;
                    W.Leaves += FKeyNodes[static_cast<std::size_t>(key)].Size;
                    W.Position = r.Paths[static_cast<std::size_t>(at.second)]->TokenIndex;
                    return;
                }
            }
            Parent = node;
            Element = e.Link;
            continue;
        }
        case TvqGrammarExpr::Sequence: {
            // A later part decides first: each part goes before those walked already.
            const int32_t parts = AddKeyNode(Parent, kPart, false);
            for (int32_t i = 0; i < e.Count; ++i)
                OrderKey(FChildren[e.Link + i], W, AddKeyNode(parts, kPart, true));
            return;
        }
        case TvqGrammarExpr::Option: {
            const int32_t d = W.Next();
            // Taken first.
            AddKeyNode(Parent, d == 1 ? 0 : 1, false);
            ++W.Leaves;
            if (d != 1)
                return;
            Element = e.Link;
            continue;
        }
        case TvqGrammarExpr::Choice: {
            const int32_t d = W.Next();
            if (d < 0 || d >= e.Count)
                throw EvqGrammarError("a kept rule result has no such alternative");
            AddKeyNode(Parent, d, false);
            ++W.Leaves;
            Element = FChildren[e.Link + d];
            continue;
        }
        case TvqGrammarExpr::Loop: {
            // Fewer iterations first, then the iterations, the last deciding first.
            const int32_t count = AddKeyNode(Parent, 0, false);
            ++W.Leaves;
            const int32_t iterations = AddKeyNode(Parent, kPart, false);
            int32_t n = 0;
            for (; W.Next() == 1; ++n)
                OrderKey(e.Link, W, AddKeyNode(iterations, kPart, true));
            FKeyNodes[static_cast<std::size_t>(count)].Value = n;
            return;
        }
        default:
            return;
        }
    }
}

int32_t TvqGrammarParser::KeyTarget(int32_t Node) const
{
    while (FKeyNodes[static_cast<std::size_t>(Node)].Value == kSplice)
        Node = FKeyNodes[static_cast<std::size_t>(Node)].Link;
    return Node;
}

int32_t TvqGrammarParser::KeyId(int32_t Node)
{
    TKeyNode &node = FKeyNodes[static_cast<std::size_t>(Node)];
    if (node.Id >= 0)
        return node.Id;
    if (node.Value == kSplice) {
        const int32_t id = KeyId(node.Link);
        FKeyNodes[static_cast<std::size_t>(Node)].Id = id;
        return id;
    }
    // This level's frame; the children's own frames come and go above it.
    const std::size_t start = FKeyFrames.size();
    if (node.Value == kPart) {
        FKeyFrames.push_back(kPart);
        for (int32_t c = node.First; c >= 0; c = FKeyNodes[static_cast<std::size_t>(c)].Next) {
            const int32_t id = KeyId(c);
            FKeyFrames.push_back(id);
        }
    } else {
        FKeyFrames.push_back(node.Value);
    }
    const int32_t found = InternKeySignature(start);
    FKeyNodes[static_cast<std::size_t>(Node)].Id = found;
    return found;
}

int32_t TvqGrammarParser::InternKeySignature(std::size_t Start)
{
    const int32_t *signature = FKeyFrames.data() + Start;
    const auto length = static_cast<int32_t>(FKeyFrames.size() - Start);
    uint64_t h = 1469598103934665603ull;
    for (int32_t i = 0; i < length; ++i)
        h = (h ^ static_cast<uint32_t>(signature[i])) * 1099511628211ull;
    if ((static_cast<std::size_t>(FKeyIdCount) + 1) * 2 > FKeyIdSlots.size()) {
        // At most half full: grow and place the stored signatures again.
        std::vector<TKeyIdSlot> old(std::max<std::size_t>(256, FKeyIdSlots.size() * 2),
                                    TKeyIdSlot{0, 0, 0, -1});
        old.swap(FKeyIdSlots);
        const std::size_t mask = FKeyIdSlots.size() - 1;
        for (const TKeyIdSlot &slot : old)
            if (slot.Id >= 0) {
                std::size_t i = static_cast<std::size_t>(slot.Hash) & mask;
                while (FKeyIdSlots[i].Id >= 0)
                    i = (i + 1) & mask;
                FKeyIdSlots[i] = slot;
            }
    }
    const std::size_t mask = FKeyIdSlots.size() - 1;
    int32_t id = -1;
    for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
        TKeyIdSlot &slot = FKeyIdSlots[i];
        if (slot.Id < 0) {
            slot = TKeyIdSlot{h, static_cast<int32_t>(FKeySignatures.size()), length, FKeyIdCount++};
            FKeySignatures.insert(FKeySignatures.end(), signature, signature + length);
            id = slot.Id;
            break;
        }
        if (slot.Hash == h && slot.Length == length &&
            std::equal(signature, signature + length, FKeySignatures.begin() + slot.Offset)) {
            id = slot.Id;
            break;
        }
    }
    FKeyFrames.resize(Start);
    return id;
}

void TvqGrammarParser::ClearKeyIds()
{
    if (FKeyIdCount)
        std::fill(FKeyIdSlots.begin(), FKeyIdSlots.end(), TKeyIdSlot{0, 0, 0, -1});
    FKeyIdCount = 0;
    FKeySignatures.clear();
    FKeyFrames.clear();
}

int TvqGrammarParser::CompareKeysDirectly(int32_t A, int32_t B)
{
    // Each side reads its key out leaf by leaf: a stack of the node it stands at on each level, part and
    // splice nodes opened in place.
    std::vector<int32_t> &a = FCompareA, &b = FCompareB;
    a.assign(1, A);
    b.assign(1, B);
    auto settle = [&](std::vector<int32_t> &Stack) {
        while (!Stack.empty()) {
            const int32_t n = Stack.back();
            if (n < 0) {
                Stack.pop_back();
                if (!Stack.empty())
                    Stack.back() = FKeyNodes[static_cast<std::size_t>(Stack.back())].Next;
                continue;
            }
            const TKeyNode &node = FKeyNodes[static_cast<std::size_t>(n)];
            if (node.Value == kPart)
                Stack.push_back(node.First);
            else if (node.Value == kSplice)
                Stack.push_back(node.Link);
            else
                return n;
        }
        return int32_t(-1);
    };
    for (;;) {
        const int32_t x = settle(a), y = settle(b);
        if (x < 0 || y < 0) {
            return x < 0 ? (y < 0 ? 0 : -1) : 1;
        }
        const int32_t vx = FKeyNodes[static_cast<std::size_t>(x)].Value;
        const int32_t vy = FKeyNodes[static_cast<std::size_t>(y)].Value;
        if (vx != vy)
            return vx < vy ? -1 : 1;
        a.back() = FKeyNodes[static_cast<std::size_t>(x)].Next;
        b.back() = FKeyNodes[static_cast<std::size_t>(y)].Next;
    }
}

int TvqGrammarParser::CompareKeys(int32_t A, int32_t B)
{
    // Short keys are read out directly; long ones (long nested repetitions) by their subtrees.
    constexpr int32_t kShortKey = 64;
    if (std::min(FKeyNodes[static_cast<std::size_t>(A)].Size, FKeyNodes[static_cast<std::size_t>(B)].Size) <=
        kShortKey)
        return CompareKeysDirectly(A, B);
    return CompareKeysBySubtrees(A, B);
}

int TvqGrammarParser::CompareKeysBySubtrees(int32_t A, int32_t B)
{
    // Keys of one rule body keep their node shapes alike up to the first leaf where they differ, so the
    // children are compared in step, equal subtrees (equal ids) passed over whole.
    A = KeyTarget(A);
    B = KeyTarget(B);
    const int32_t idA = KeyId(A), idB = KeyId(B);
    if (idA == idB)
        return 0;
    // What two subtrees' order is depends on what they read out alone: remembered by their ids.
    const uint64_t pair =
        static_cast<uint64_t>(static_cast<uint32_t>(idA)) << 32 | static_cast<uint32_t>(idB);
    if (const auto known = FKeyOrder.find(pair); known != FKeyOrder.end())
        return known->second;
    const int order = CompareKeyParts(A, B);
    FKeyOrder.emplace(pair, static_cast<int8_t>(order));
    FKeyOrder.emplace(static_cast<uint64_t>(static_cast<uint32_t>(idB)) << 32 | static_cast<uint32_t>(idA),
                      static_cast<int8_t>(-order));
    return order;
}

int TvqGrammarParser::CompareKeyParts(int32_t A, int32_t B)
{
    int32_t x = FKeyNodes[static_cast<std::size_t>(A)].First,
            y = FKeyNodes[static_cast<std::size_t>(B)].First;
    for (;;
         x = FKeyNodes[static_cast<std::size_t>(x)].Next, y = FKeyNodes[static_cast<std::size_t>(y)].Next) {
        if (x < 0 || y < 0)
            return x < 0 ? (y < 0 ? 0 : -1) : 1;
        const int32_t rx = KeyTarget(x), ry = KeyTarget(y);
        if (KeyId(rx) == KeyId(ry))
            continue;
        const int32_t vx = FKeyNodes[static_cast<std::size_t>(rx)].Value;
        const int32_t vy = FKeyNodes[static_cast<std::size_t>(ry)].Value;
        if (vx != kPart && vy != kPart)
            return vx < vy ? -1 : 1;
        if (vx != kPart || vy != kPart)
            throw EvqGrammarError("two order keys of one rule differ in shape before they differ in value");
        if (const int order = CompareKeysBySubtrees(rx, ry))
            return order;
    }
}
