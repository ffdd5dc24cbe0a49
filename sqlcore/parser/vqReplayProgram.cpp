// The replay walk as a program. Walk reads the packed grammar element by element between the decisions of
// the replayed path: a call per rule level, a dispatch per element, a check per event. Between two
// decisions what it does depends on the grammar alone, so every rule body is compiled once per grammar,
// for all its parsers, into words: runs of ready events (rule boundaries and tokens, whose index is the token
// cursor plus their place in the run), and the decisions, jumps, calls and returns between them; the
// bodies of small rules are compiled into their callers. The program reads the decisions, checks them
// and the tokens' kinds as Walk does, raises what Walk raises, and leaves the same events.
#include "sqlcore/parser/vqReplayProgram.h"

#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqGrammarParser.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// An operation's kind is in the low byte of its first word; the two words after it hold where the run's
// code for the kind is (see kHead), its operands follow. Where a jump, an option, a loop, a choice or a
// call goes is a place (see kPlace).
enum TOp : uint32_t {
    // Events: the count in the next byte, the tokens among them in the one after and the operation's
    // words in the last; the event words follow a block at a time, each block followed by a block of
    // masks (all ones for a token, whose word takes the cursor before the run). A run that holds tokens
    // is of a kind of its own, so that a replay that checks them looks at no count to tell; the kind the
    // grammar expects of each of its tokens follows, in whole blocks. So is a run of more than a block.
    opEmit,
    opEmitTokens,
    opEmitLong,
    opEmitTokensLong,
    // The body (a packed element) follows; the caller goes on after it. Once every body is compiled the
    // call is rewritten as a call of its code.
    opCall,
    opCallAt,
    opReturn,
    // A return in the place of a jump (as long as one).
    opReturnWide,
    // Option, loop and alternatives: the decisions they hold in the next byte (at most 255, as a decision
    // read from the window is), all of them in the upper half; where each goes follows. An option or a
    // loop holds two: a 0 goes past, a 1 goes on to the body (a loop's body ends with a jump back).
    opOption,
    opLoop,
    opJump,
    // A jump back, where the run looks at its room (as it does where it enters a body: a call its body
    // returns from at once is linked as one).
    opJumpBack,
    opChoice,
    // A run of one event: a token (its kind follows) or another event (its word follows).
    opToken,
    opEvent,
    // The end of the run: the first word of the code, where the outermost body returns to.
    opExit,
    // A call of a body that opens with a decision (most do): it goes on to it without a dispatch.
    opCallAtChoice,
    // opEvent, opToken and the runs where a decision follows: they go on to it without a dispatch.
    opEventChoice,
    opTokenChoice,
    opEmitChoice,
    opEmitTokensChoice,
    opEmitLongChoice,
    opEmitTokensLongChoice,
    // The number of kinds (the run's dispatch tables have an entry each).
    opKinds
};

// The kind of an event, a token or a run of kind Op where a decision follows.
uint32_t ChoiceKind(uint32_t Op)
{
    switch (Op) {
    case opEvent:
        return opEventChoice;
    case opToken:
        return opTokenChoice;
    case opEmit:
        return opEmitChoice;
    case opEmitTokens:
        return opEmitTokensChoice;
    case opEmitLong:
        return opEmitLongChoice;
    default:
        return opEmitTokensLongChoice;
    }
}

// An operation's words before its operands: its first word, then where the run's code for its kind is,
// set where the code is linked to the run (a jump there costs one instruction, a look-up of the kind in
// a table two).
constexpr uint32_t kHead = 1 + sizeof(void *) / sizeof(uint32_t);
// Where a jump, a call or a decision's way goes takes the words of an address: the code's index of the
// operation there as compiled, its address once linked (a step there costs one instruction, an offset
// two). The code is linked once all of it is compiled, and does not move after.
constexpr uint32_t kPlace = sizeof(void *) / sizeof(uint32_t);

bool IsDecision(uint32_t Op)
{
    const uint32_t kind = Op & 0xff;
    return kind == opOption || kind == opLoop || kind == opChoice;
}

// The first word of a decision of Count ways of kind Op. The run reads the count in the byte as the word's
// second byte in memory.
uint32_t DecisionWord(uint32_t Op, uint32_t Count)
{
    static_assert(std::endian::native == std::endian::little, "the byte count is the word's second byte");
    return Op | std::min(Count, 255u) << 8 | Count << 16;
}

// Decisions copied from the log at a time (see the run's window).
constexpr std::size_t kWindowBytes = 4096;
// Events per run at most (a longer run is split).
constexpr uint32_t kMaxRun = 64;
// A run's events are written a block of this many at a time, so that a run of a few costs a step or two
// instead of one per event: its words are padded to whole blocks, and the events' room has room for a
// block's worth past the last event.
constexpr uint32_t kRunBlock = 4;
uint32_t RunWords(uint32_t Events)
{
    return (Events + kRunBlock - 1) & ~(kRunBlock - 1);
}
// The first word of a run of Events events, Tokens of them tokens (each fits the byte it is kept in).
constexpr uint32_t kRunWordsShift = 24;
uint32_t RunWord(uint32_t Op, uint32_t Events, uint32_t Tokens)
{
    return Op | Events << 8 | Tokens << 16 |
           (kHead + 2 * RunWords(Events) + RunWords(Tokens)) << kRunWordsShift;
}
using TRunBlock = uint32_t __attribute__((vector_size(kRunBlock * sizeof(uint32_t))));
// A referenced rule's body is compiled into its caller's code where it is this small (as compiled, see
// TReplayCompiler::Size); elsewhere it is called. A call and its return cost about as much as a decision,
// so the limit is as high as a size kept in a byte goes.
constexpr int kInlineElements = 254;

uint32_t EventWord(TvqReplay::TEventKind Kind, int32_t Value)
{
    TvqReplay::TEvent e;
    e.Kind = Kind;
    e.Value = Value;
    uint32_t word;
    std::memcpy(&word, &e, sizeof word);
    return word;
}

// The event word of a decision read as a byte. On x86-64 the word is made into a register of its own:
// left to itself, the compiler makes it in the byte's register and copies the byte first, one more
// instruction at each decision.
[[gnu::always_inline]] inline uint32_t DecisionEvent(std::size_t Byte)
{
#if defined(__x86_64__)
    uint32_t event;
    asm("lea %c2(,%1,4), %k0" : "=r"(event) : "r"(Byte), "i"(TvqReplay::evDecision));
    return event;
#else
    return static_cast<uint32_t>(Byte << 2 | TvqReplay::evDecision);
#endif
}

void Put(TvqReplay::TEvent *At, uint32_t Word)
{
    std::memcpy(static_cast<void *>(At), &Word, sizeof Word);
}

// Words of the operation at Op.
uint32_t OpWords(const uint32_t *Op)
{
    const uint32_t op = *Op;
    switch (op & 0xff) {
    case opEmit:
    case opEmitTokens:
    case opEmitLong:
    case opEmitTokensLong:
    case opEmitChoice:
    case opEmitTokensChoice:
    case opEmitLongChoice:
    case opEmitTokensLongChoice:
        return op >> kRunWordsShift;
    case opReturn:
    case opExit:
        return kHead;
    case opOption:
    case opLoop:
    case opChoice:
        return kHead + kPlace * (op >> 16);
    case opJump:
    case opJumpBack:
    case opReturnWide:
    case opCall:
    case opCallAt:
    case opCallAtChoice:
        return kHead + kPlace;
    default:
        return kHead + 1;
    }
}

[[gnu::always_inline]] inline const uint32_t *PlaceAt(const uint32_t *At)
{
    const uint32_t *place;
    std::memcpy(&place, At, sizeof place);
    return place;
}
void SetPlace(uint32_t *At, const uint32_t *Place)
{
    std::memcpy(At, &Place, sizeof Place);
}
// Visit(At) for each place of the operation at Op a jump, a linked call or a decision goes to.
template <class F> void ForEachPlace(uint32_t *Op, F &&Visit)
{
    const uint32_t kind = *Op & 0xff;
    if (IsDecision(kind)) {
        for (uint32_t i = 0; i < (*Op >> 16); ++i)
            Visit(Op + kHead + kPlace * i);
    } else if (kind == opJump || kind == opJumpBack || kind == opCallAt || kind == opCallAtChoice) {
        Visit(Op + kHead);
    }
}

// Where the run's code for the operation at Op is.
[[gnu::always_inline]] inline void *OpCode(const uint32_t *Op)
{
    void *code;
    std::memcpy(&code, Op + 1, sizeof code);
    return code;
}
void SetOpCode(uint32_t *Op, void *Code)
{
    std::memcpy(Op + 1, &Code, sizeof Code);
}

} // namespace

// A grammar's compiled rule bodies, linked to one table of the run's code (see TvqGrammar::ReplayCode).
struct TvqReplayCode
{
    std::vector<uint32_t> Code;
    // Per packed element: where its code as a called body starts, -1 for an element that is no rule's body.
    std::vector<int32_t> BodyAt;
    // The most events a compiled body writes without a call, a return or a jump back.
    uint32_t Straight = 0;
};

void TvqGrammar::TReplayCodeDelete::operator()(TvqReplayCode *Code) const
{
    delete Code;
}

// What a parser's runs keep from one to the next; the code is the grammar's.
struct TvqGrammarParser::TReplayProgram
{
    // Where each caller goes on.
    std::vector<const uint32_t *> Returns;
    // The decisions of the log's take window being read, copied with a 255 after them (see the run).
    std::vector<uint8_t> Window;
    // A replay that checks its tokens' kinds notes the kind the grammar expects of each token here, by
    // its place from the run's first token, and compares them all with the scanner's at the end.
    std::vector<int32_t> Expected;
    // The grammar's code for each table, once fetched, and the one the last run ran.
    const TvqReplayCode *Code[2] = {};
    const TvqReplayCode *LastRun = nullptr;
    // A streamed run that stopped: where it goes on and its callers' places, as offsets into the code.
    bool Stopped = false;
    uint32_t StopAt = 0;
    std::vector<uint32_t> StopReturns;
};

void TvqGrammarParser::TReplayProgramDelete::operator()(TReplayProgram *Program) const
{
    delete Program;
}

namespace {

// Compiles rule bodies into a program's code: a referenced rule's body is compiled in place where it is
// small, else called.
class TReplayCompiler
{
public:
    TReplayCompiler(const TvqPackedElement *Packed, std::size_t Count, const int32_t *Children,
                    std::vector<uint32_t> &Code, std::vector<uint8_t> &Small)
        : FPacked(Packed), FCount(Count), FChildren(Children), FCode(Code), FSmall(Small)
    {
    }

    // Appends the code of Body as a called body; returns where it starts. Events notes the most events
    // the body writes without a call, a return or a jump back (each part of it once at most).
    uint32_t Body(int Body, uint32_t &Events)
    {
        const auto at = static_cast<uint32_t>(FCode.size());
        FEvents = 0;
        FLastRun = -1;
        FOpen.assign(1, Body);
        Element(Body);
        Flush();
        Head(opReturn);
        Events = FEvents;
        Thread(at);
        return at;
    }

private:
    uint32_t Length(uint32_t At) const { return OpWords(&FCode[At]); }
    // Appends an operation's head of first word Op (where its code is comes at linking).
    void Head(uint32_t Op)
    {
        // Word by word: a resize would call out of line for every operation compiled.
        FCode.push_back(Op);
        for (uint32_t i = 1; i < kHead; ++i)
            FCode.push_back(0);
    }
    // Appends a place: the operation at At as compiled.
    void Place(uint32_t At)
    {
        FCode.push_back(At);
        for (uint32_t i = 1; i < kPlace; ++i)
            FCode.push_back(0);
    }
    // Where a jump to At ends up: past jumps, and at a return where the code returns at once.
    uint32_t Target(uint32_t At) const
    {
        while ((FCode[At] & 0xff) == opJump || (FCode[At] & 0xff) == opJumpBack)
            At = FCode[At + kHead];
        return At;
    }
    // Jumps from From on go straight to where they end up, and return where that returns.
    void Thread(uint32_t From)
    {
        for (uint32_t at = From; at < FCode.size(); at += Length(at)) {
            const uint32_t op = FCode[at] & 0xff;
            if (op == opJump) {
                const uint32_t to = Target(FCode[at + kHead]);
                if (FCode[to] == opReturn) {
                    FCode[at] = opReturnWide;
                } else {
                    FCode[at] = to <= at ? opJumpBack : opJump;
                    FCode[at + kHead] = to;
                }
            } else if (IsDecision(op)) {
                for (uint32_t i = 0; i < (FCode[at] >> 16); ++i)
                    FCode[at + kHead + kPlace * i] = Target(FCode[at + kHead + kPlace * i]);
            }
        }
    }

    // The elements of Index as compiled (with the small bodies it references compiled in place, other
    // rule references counting one), or more than Limit.
    int Size(int Index, int Limit)
    {
        const TvqPackedElement &e = FPacked[Index];
        int size = 1;
        switch (e.Kind) {
        case TvqGrammarExpr::RuleRef:
            if (Small(e.Link))
                size += FSmall[static_cast<std::size_t>(e.Link)];
            break;
        case TvqGrammarExpr::Option:
        case TvqGrammarExpr::Loop:
            size += Size(e.Link, Limit - size);
            break;
        case TvqGrammarExpr::Sequence:
        case TvqGrammarExpr::Choice:
            for (int i = 0; i < e.Count && size <= Limit; ++i)
                size += Size(FChildren[e.Link + i], Limit - size);
            break;
        default:
            break;
        }
        return size;
    }
    // Whether Body is small enough to compile in place, worked out once per body; a body that references
    // itself is not.
    bool Small(int Body)
    {
        if (FSmall.empty())
            FSmall.assign(FCount, kUnknown);
        uint8_t &small = FSmall[static_cast<std::size_t>(Body)];
        if (small == kUnknown) {
            small = kLarge;
            const int size = Size(Body, kInlineElements);
            FSmall[static_cast<std::size_t>(Body)] =
                size <= kInlineElements ? static_cast<uint8_t>(size) : kLarge;
        }
        return FSmall[static_cast<std::size_t>(Body)] != kLarge;
    }
    // A reference to the rule whose body is Body: compiled in place where it is small, else a call.
    void Reference(int Body)
    {
        if (Small(Body) && std::find(FOpen.begin(), FOpen.end(), Body) == FOpen.end()) {
            FOpen.push_back(Body);
            Element(Body);
            FOpen.pop_back();
            return;
        }
        Flush();
        // The body's index stands for its place until the call is linked to its code.
        Head(opCall);
        Place(static_cast<uint32_t>(Body));
    }
    void Event(TvqReplay::TEventKind Kind, int32_t Value)
    {
        if (FRun.size() == kMaxRun)
            Flush();
        FRun.push_back(EventWord(Kind, Value));
    }
    void Token(int32_t Kind)
    {
        if (FRun.size() == kMaxRun)
            Flush();
        FRun.push_back(EventWord(TvqReplay::evToken, static_cast<int32_t>(FRunKinds.size()) + 1));
        FRunKinds.push_back(static_cast<uint32_t>(Kind));
    }
    void Flush()
    {
        if (FRun.empty())
            return;
        FEvents += static_cast<uint32_t>(FRun.size());
        FLastRun = Here();
        if (FRun.size() == 1) {
            Head(FRunKinds.empty() ? opEvent : opToken);
            FCode.push_back(FRunKinds.empty() ? FRun[0] : FRunKinds[0]);
            FRun.clear();
            FRunKinds.clear();
            return;
        }
        static_assert(kHead + 2 * kMaxRun + kMaxRun < 256, "a run's counts fit a byte each");
        const auto n = static_cast<uint32_t>(FRun.size());
        const auto tokens = static_cast<uint32_t>(FRunKinds.size());
        const bool wide = n > kRunBlock;
        Head(RunWord(tokens ? (wide ? opEmitTokensLong : opEmitTokens) : (wide ? opEmitLong : opEmit), n,
                     tokens));
        for (uint32_t block = 0; block < n; block += kRunBlock) {
            for (uint32_t i = block; i < block + kRunBlock; ++i)
                FCode.push_back(i < n ? FRun[i] : 0);
            for (uint32_t i = block; i < block + kRunBlock; ++i)
                FCode.push_back(i < n && (FRun[i] & 3) == TvqReplay::evToken ? ~0u : 0);
        }
        FCode.insert(FCode.end(), FRunKinds.begin(), FRunKinds.end());
        FCode.resize(FCode.size() + RunWords(tokens) - tokens);
        FRun.clear();
        FRunKinds.clear();
    }
    uint32_t Here() const { return static_cast<uint32_t>(FCode.size()); }
    // An option, loop or choice (its decision is an event); returns where it starts.
    uint32_t Decision(uint32_t Op)
    {
        Flush();
        // A run straight before the decision goes on to it (whatever jumps to the decision too).
        if (FLastRun >= 0 && FLastRun + Length(static_cast<uint32_t>(FLastRun)) == Here()) {
            uint32_t &run = FCode[static_cast<std::size_t>(FLastRun)];
            const uint32_t kind = run & 0xff;
            run = (run & ~0xffu) | ChoiceKind(kind);
            FLastRun = -1;
        }
        ++FEvents;
        const uint32_t at = Here();
        Head(Op);
        return at;
    }

    void Element(int Index)
    {
        const TvqPackedElement &e = FPacked[Index];
        switch (e.Kind) {
        case TvqGrammarExpr::Token:
            Token(e.Value);
            break;
        case TvqGrammarExpr::RuleRef:
            if (e.Flags & TvqPackedElement::pfInlineRule) {
                Reference(e.Link);
                break;
            }
            Event(TvqReplay::evEnter, e.Value);
            Reference(e.Link);
            Event(TvqReplay::evLeave, e.Value);
            break;
        case TvqGrammarExpr::Sequence:
            for (int i = 0; i < e.Count; ++i)
                Element(FChildren[e.Link + i]);
            break;
        case TvqGrammarExpr::Option: {
            const uint32_t at = Decision(DecisionWord(opOption, 2));
            Place(0);
            Place(at + kHead + 2 * kPlace);
            Element(e.Link);
            Flush();
            FCode[at + kHead] = Here();
            break;
        }
        case TvqGrammarExpr::Loop: {
            const uint32_t top = Decision(DecisionWord(opLoop, 2));
            Place(0);
            Place(top + kHead + 2 * kPlace);
            Element(e.Link);
            Flush();
            Head(opJump);
            Place(top);
            FCode[top + kHead] = Here();
            break;
        }
        case TvqGrammarExpr::Choice: {
            const uint32_t at = Decision(DecisionWord(opChoice, e.Count));
            FCode.resize(FCode.size() + kPlace * static_cast<uint32_t>(e.Count));
            std::vector<uint32_t> ends;
            for (int i = 0; i < e.Count; ++i) {
                FCode[at + kHead + kPlace * static_cast<uint32_t>(i)] = Here();
                Element(FChildren[e.Link + i]);
                Flush();
                if (i + 1 < e.Count) {
                    Head(opJump);
                    ends.push_back(Here());
                    Place(0);
                }
            }
            for (uint32_t end : ends)
                FCode[end] = Here();
            break;
        }
        default:
            break;
        }
    }

    const TvqPackedElement *FPacked;
    std::size_t FCount;
    const int32_t *FChildren;
    std::vector<uint32_t> &FCode;
    // Per packed body: its size as compiled where it is small enough to compile in place, else kLarge;
    // kUnknown before it is worked out.
    static constexpr uint8_t kUnknown = 0;
    static constexpr uint8_t kLarge = 255;
    std::vector<uint8_t> &FSmall;
    std::vector<uint32_t> FRun;
    std::vector<uint32_t> FRunKinds;
    uint32_t FEvents = 0;
    // Where the last run flushed starts, -1 for none.
    int64_t FLastRun = -1;
    // The bodies being compiled in place, outermost first: one of them referenced again is called (in a
    // cycle of small rules, the sizes worked out count the rule that closes it as one).
    std::vector<int> FOpen;
};

// Take for what the window does not hold, with the window that follows.
struct TTaken
{
    const uint8_t *At;
    const uint8_t *End;
    int32_t Decision;
    bool Ok;
};
[[gnu::noinline]] TTaken TakeOutsideWindow(TvqDecisionLog &Log, const uint8_t *At)
{
    Log.PutTakeAt(At);
    TTaken t{};
    t.Ok = Log.Take(t.Decision);
    t.At = Log.TakeAt();
    t.End = Log.TakeEnd();
    return t;
}

// Every rule body of Grammar compiled into one code, each call linked to its body, and the code linked to
// Ops (each operation's head takes where the run's code for its kind is, each place its address).
std::unique_ptr<TvqReplayCode> BuildReplayCode(const TvqGrammar &Grammar, void *const *Ops)
{
    auto result = std::make_unique<TvqReplayCode>();
    const TvqPackedGrammar &packed = Grammar.Packed();
    std::vector<uint32_t> &code = result->Code;
    std::vector<int32_t> &bodyAt = result->BodyAt;
    std::vector<uint8_t> small;
    // The outermost body returns to the exit, the code's first operation.
    code.assign(kHead, 0);
    code[0] = opExit;
    bodyAt.assign(packed.Elements.size(), -1);
    TReplayCompiler compiler(packed.Elements.data(), packed.Elements.size(), packed.Children.data(), code,
                             small);
    const auto compile = [&](int Body) {
        if (Body < 0 || bodyAt[static_cast<std::size_t>(Body)] >= 0)
            return;
        uint32_t events = 0;
        bodyAt[static_cast<std::size_t>(Body)] = static_cast<int32_t>(compiler.Body(Body, events));
        result->Straight = std::max(result->Straight, events);
    };
    // The start rules first, then what their code calls, in the order it calls it, as a replay would
    // first enter them (which rules of a cycle are compiled in place depends on the order they are met);
    // then every other rule.
    const auto compileCalled = [&](std::size_t From) {
        for (std::size_t at = From; at < code.size(); at += OpWords(&code[at]))
            if ((code[at] & 0xff) == opCall)
                compile(static_cast<int>(code[at + kHead]));
    };
    for (int rule = 0; rule < Grammar.RuleCount(); ++rule)
        if (Grammar.GetRule(rule).Start)
            compile(Grammar.GetRule(rule).Body);
    compileCalled(kHead);
    for (int rule = 0; rule < Grammar.RuleCount(); ++rule) {
        const std::size_t at = code.size();
        compile(Grammar.GetRule(rule).Body);
        compileCalled(at);
    }
    // A call its body returns from at once (of a rule that leaves no end event) goes on to the called body
    // as a jump that enters a body does: the callee's return returns for both.
    for (std::size_t at = kHead; at < code.size(); at += OpWords(&code[at])) {
        if ((code[at] & 0xff) != opCall)
            continue;
        const auto body = static_cast<uint32_t>(bodyAt[static_cast<std::size_t>(code[at + kHead])]);
        const uint32_t after = code[at + kHead + kPlace] & 0xff;
        code[at] = after == opReturn || after == opReturnWide ? opJumpBack
                   : IsDecision(code[body])                   ? opCallAtChoice
                                                              : opCallAt;
        code[at + kHead] = body;
    }
    code.shrink_to_fit();
    uint32_t *const words = code.data();
    for (std::size_t at = 0; at < code.size(); at += OpWords(words + at)) {
        SetOpCode(words + at, Ops[words[at] & 0xff]);
        ForEachPlace(words + at, [words](uint32_t *Place) { SetPlace(Place, words + *Place); });
    }
    return result;
}

} // namespace

// A run's token events hold their place in the run (from 1) and take the cursor before the run added:
// that needs the kind in the word's two low bits and the value above them.
bool TvqGrammarParser::ReplayProgramFits()
{
    static const bool fits = EventWord(TvqReplay::evToken, 5) == ((5u << 2) | TvqReplay::evToken) &&
                             EventWord(TvqReplay::evDecision, 7) == ((7u << 2) | TvqReplay::evDecision);
    return fits;
}

const TvqReplayCode &TvqGrammar::ReplayCode(int Table, void *const *Ops) const
{
    TReplayCodeSlot &slot = FReplayCode[Table];
    std::call_once(slot.Once, [&] { slot.Code.reset(BuildReplayCode(*this, Ops).release()); });
    return *slot.Code;
}

const void *TvqGrammarParser::ReplayCodeRun() const
{
    return FReplayProgram ? FReplayProgram->LastRun : nullptr;
}

bool TvqGrammarParser::RunReplayProgram(int Body, TvqReplay &Out, bool Streamed)
{
    if (!FReplayProgram)
        FReplayProgram.reset(new TReplayProgram);
    TReplayProgram &program = *FReplayProgram;
    // Operations by kind (the order of TOp). A replay that checks its tokens' kinds has a table of its
    // own, whose operations that make tokens note their kinds first. (A function that keeps its labels'
    // places in a static table is never copied, so that they hold from one run to the next.)
    static void *const kOps[] = {&&doEmit,         &&doEmit,           &&doEmitLong,      &&doEmitLong,
                                 &&doCall,         &&doCallAt,         &&doReturn,        &&doReturn,
                                 &&doChoice,       &&doChoice,         &&doJump,          &&doJumpBack,
                                 &&doChoice,       &&doToken,          &&doEvent,         &&doExit,
                                 &&doCallAtChoice, &&doEventChoice,    &&doTokenChoice,   &&doEmitChoice,
                                 &&doEmitChoice,   &&doEmitLongChoice, &&doEmitLongChoice};
    static void *const kCheckedOps[] = {&&doEmit,
                                        &&doEmitChecked,
                                        &&doEmitLong,
                                        &&doEmitLongChecked,
                                        &&doCall,
                                        &&doCallAt,
                                        &&doReturn,
                                        &&doReturn,
                                        &&doChoice,
                                        &&doChoice,
                                        &&doJump,
                                        &&doJumpBack,
                                        &&doChoice,
                                        &&doTokenChecked,
                                        &&doEvent,
                                        &&doExit,
                                        &&doCallAtChoice,
                                        &&doEventChoice,
                                        &&doTokenChoiceChecked,
                                        &&doEmitChoice,
                                        &&doEmitChoiceChecked,
                                        &&doEmitLongChoice,
                                        &&doEmitLongChoiceChecked};
    static_assert(std::size(kOps) == opKinds && std::size(kCheckedOps) == opKinds, "an entry per kind");
    const bool checked = CheckReplayTokens;
    void *const *const ops = checked ? kCheckedOps : kOps;
    // The grammar's code, compiled and linked to this table once for all its parsers (the two tables'
    // codes are laid out alike, so that a streamed run's offsets hold in either).
    const TvqReplayCode *&fetched = program.Code[checked ? 1 : 0];
    if (!fetched) [[unlikely]]
        fetched = &FGrammar.ReplayCode(checked ? 1 : 0, ops);
    const TvqReplayCode &shared = *fetched;
    program.LastRun = fetched;
    const uint32_t *const code0 = shared.Code.data();
    const bool resumed = Body < 0;
    if (resumed && !program.Stopped) [[unlikely]]
        throw EvqGrammarError("a streamed replay went on after another replay of its parser");
    const int32_t bodyAt = resumed ? 0 : shared.BodyAt[static_cast<std::size_t>(Body)];
    if (bodyAt < 0) [[unlikely]]
        throw EvqGrammarError("a replay of an element that is no rule's body");
    const uint32_t start = resumed ? program.StopAt : static_cast<uint32_t>(bodyAt);
    program.Stopped = false;
    std::vector<const uint32_t *> &returns = program.Returns;
    if (returns.empty())
        returns.resize(64);
    // The events go straight into the replay's, after those it holds: its room grows without being
    // filled, and is cut back to the events written at the end. Past wLimit the room left may be too
    // small for the events up to the next place that looks at it.
    std::vector<TvqReplay::TEvent> &written = Out.FEvents;
    TvqDecisionLog &log = ReplayDecisions();

    // The run's state is kept in locals, and in st around what is done seldom (making room, a deeper
    // call, compiling a body, a decision past the window, a long text's token kind): that is a call the
    // locals do not live across, so the compiler keeps them in registers.
    //
    // The decisions are read from a copy of the log's take window (up to kWindowBytes of it) followed by
    // a 255, which no decision in the window is (a wide one ends it): the 255 is past every choice's byte
    // bound, so that the check of the bound finds the copy's end too, and a decision costs no look at
    // where the window ends.
    struct TState
    {
        const uint32_t *Ip;
        TvqReplay::TEvent *W, *WLimit;
        // The decisions read are the bytes taken since the copy's start, and DecisionsBefore those read
        // before it. The copy holds the log's bytes from Copied on; the log's window ends at TakeEnd.
        const uint8_t *Take, *Copied, *TakeEnd;
        int DecisionsBefore;
        const uint32_t **Rp, **RpEnd;
        // Pointer-sized, as it indexes the kinds noted.
        std::ptrdiff_t Cursor;
        // What a seldom step hands back: a decision, or that a streamed run stops here.
        int32_t Value;
        bool Stop;
        // Where the kind expected of the token after the cursor goes is Expect + Cursor.
        int32_t *Expect;
    } st;
    enum TSeldom { rsRoom, rsDeeper, rsTake, rsCheck, rsUnlinked };
    // The tokens the run consumes start there, and its events in written.
    const int first = TokenCursor() + 1;
    const std::size_t from = written.size();
    // A streamed run stops at the first place that looks at its room once it made this many events.
    const auto batch = static_cast<std::size_t>(std::max(ReplayBatch, 1));
    if (program.Window.empty())
        program.Window.resize(kWindowBytes + 1);
    uint8_t *const copy = program.Window.data();
    // The copy of the log's window from From to End, read decisions Before.
    auto copyWindow = [&st, copy](const uint8_t *From, const uint8_t *End, int Before) {
        const std::size_t n = std::min(static_cast<std::size_t>(End - From), kWindowBytes);
        if (n)
            std::memcpy(copy, From, n);
        copy[n] = 255;
        st.Take = copy;
        st.Copied = From;
        st.TakeEnd = End;
        st.DecisionsBefore = Before;
    };
    // Where the log's reading stands once Take is read up to.
    auto logAt = [&st, copy](const uint8_t *Take) { return st.Copied + (Take - copy); };
    // A replay that checks its tokens compares the kinds noted with the scanner's once it is done (or
    // about to raise another error): the first token of another kind raises as it would have where it was
    // consumed, with the decisions read before it.
    auto checkKinds = [this, &st, &program, &written, &log, &logAt, first, from]() {
        const int end = static_cast<int>(st.Cursor) + 1;
        if (end <= first)
            return;
        const int32_t *const expected = program.Expected.data();
        const int inKinds = std::clamp(KindsCount(), first, end);
        if (inKinds == end && std::memcmp(KindsData() + first, expected,
                                          static_cast<std::size_t>(end - first) * sizeof(int32_t)) == 0)
            return;
        for (int i = first; i < end; ++i) {
            const int32_t kind = i < inKinds ? KindsData()[i] : Scanner()->GetToken(i)->Kind;
            if (kind == expected[i - first])
                continue;
            int decisions = 0;
            for (const TvqReplay::TEvent *e = written.data() + from;; ++e) {
                if (e->Kind == TvqReplay::evToken && e->Value == i)
                    break;
                decisions += e->Kind == TvqReplay::evDecision;
            }
            log.PutTakeAt(logAt(st.Take));
            PutReplayCursors(i, decisions);
            RaiseReplayedKind(kind, expected[i - first]);
        }
    };
    auto seldom = [
        this, &st, &program, &shared, &written, &log, &returns, &copyWindow, &checkKinds, copy, checked,
        first, from, Streamed, batch, &logAt,
        code0
    ](TSeldom What) __attribute__((noinline))
    {
        switch (What) {
        case rsRoom: {
            // A run's last block may write past its last event.
            const std::size_t used = static_cast<std::size_t>(st.W - written.data());
            // A streamed run stops at a batch, to go on from here at the next call; up to there it looks at
            // its room no later than the batch.
            if (Streamed && used - from >= batch) {
                if (checked)
                    checkKinds();
                program.StopAt = static_cast<uint32_t>(st.Ip - code0);
                program.StopReturns.clear();
                for (const uint32_t *const *r = returns.data(); r != st.Rp; ++r)
                    program.StopReturns.push_back(static_cast<uint32_t>(*r - code0));
                program.Stopped = true;
                log.PutTakeAt(logAt(st.Take));
                PutReplayCursors(static_cast<int>(st.Cursor),
                                 st.DecisionsBefore + static_cast<int>(st.Take - copy));
                written.resize(used);
                st.Stop = true;
                break;
            }
            const std::size_t straight = shared.Straight + kRunBlock;
            if (written.size() - used <= straight)
                written.resize(std::max({written.size() * 2, used + straight + 256, written.capacity()}));
            st.W = written.data() + used;
            st.WLimit = written.data() + (written.size() - straight);
            if (checked) {
                // Each token is an event: room for as many kinds as events, and a block past them.
                std::vector<int32_t> &expected = program.Expected;
                const std::size_t need =
                    static_cast<std::size_t>(st.Cursor + 1 - first) + (written.size() - used) + kRunBlock;
                if (expected.size() < need)
                    expected.resize(std::max(need, expected.size() * 2));
                st.Expect = reinterpret_cast<int32_t *>(reinterpret_cast<uintptr_t>(expected.data()) -
                                                        static_cast<uintptr_t>(first - 1) * sizeof(int32_t));
            }
            if (Streamed)
                st.WLimit = std::min(st.WLimit, written.data() + from + batch);
            break;
        }
        case rsDeeper: {
            // A call deeper than the callers' places have room for: it runs again with room (and the
            // events' room made anew).
            const std::size_t depth = returns.size();
            returns.resize(depth * 2);
            st.Rp = returns.data() + depth;
            st.RpEnd = returns.data() + returns.size();
            st.WLimit = st.W;
            break;
        }
        case rsTake: {
            // The copy's end: the next decision is the log window's next byte, copied on, or where the
            // window ends, the log's next (with its window after it).
            const int before = st.DecisionsBefore + static_cast<int>(st.Take - copy);
            const uint8_t *const at = st.Copied + (st.Take - copy);
            if (at != st.TakeEnd) {
                copyWindow(at, st.TakeEnd, before);
                st.Value = *st.Take++;
                break;
            }
            const TTaken t = TakeOutsideWindow(log, at);
            if (!t.Ok) {
                if (checked)
                    checkKinds();
                PutReplayCursors(static_cast<int>(st.Cursor), before + 1);
                RaiseWalkError(nullptr, 0);
            }
            copyWindow(t.At, t.End, before + 1);
            st.Value = t.Decision;
            break;
        }
        case rsCheck:
            checkKinds();
            break;
        case rsUnlinked:
            throw EvqGrammarError("an unlinked call in the replay program");
        }
    };

    const uint32_t *ip = code0 + start;
    const uint32_t **rp = returns.data();
    const uint32_t **rpEnd = rp + returns.size();
    if (resumed) {
        if (program.StopReturns.size() > returns.size()) {
            returns.resize(program.StopReturns.size() * 2);
            rp = returns.data();
            rpEnd = rp + returns.size();
        }
        for (const uint32_t at : program.StopReturns)
            *rp++ = code0 + at;
    } else {
        // The outermost body returns to the exit, so that a return looks at no depth.
        *rp++ = code0;
    }
    st.Stop = false;
    st.Expect = nullptr;
    TvqReplay::TEvent *w = written.data() + written.size();
    TvqReplay::TEvent *wLimit = w;
    // A statement's replay mostly finds the room for its events (and the kinds it checks) there from the
    // last one: it takes it at once, as the seldom step would (which costs a short statement's replay a
    // tenth of its walk).
    if (!Streamed) {
        const std::size_t straight = shared.Straight + kRunBlock;
        const std::size_t room = written.capacity() - from;
        if (room > straight && (!checked || program.Expected.size() >= room + kRunBlock)) {
            written.resize(written.capacity());
            w = written.data() + from;
            wLimit = written.data() + (written.size() - straight);
            st.Expect = reinterpret_cast<int32_t *>(reinterpret_cast<uintptr_t>(program.Expected.data()) -
                                                    static_cast<uintptr_t>(first - 1) * sizeof(int32_t));
        }
    }
    copyWindow(log.TakeAt(), log.TakeEnd(), 0);
    const uint8_t *take = st.Take;
    std::ptrdiff_t cursor = TokenCursor();
    int32_t *expect = st.Expect;
    std::size_t d = 0;
    auto save = [&]() __attribute__((always_inline))
    {
        st.Ip = ip;
        st.W = w;
        st.WLimit = wLimit;
        st.Take = take;
        st.Rp = rp;
        st.RpEnd = rpEnd;
        st.Cursor = cursor;
    };
    auto load = [&]() __attribute__((always_inline))
    {
        ip = st.Ip;
        w = st.W;
        wLimit = st.WLimit;
        take = st.Take;
        rp = st.Rp;
        rpEnd = st.RpEnd;
        cursor = st.Cursor;
        expect = st.Expect;
    };
    auto decisions = [&] { return st.DecisionsBefore + static_cast<int>(take - copy); };
    // The decision at At, its event written at W: an option, a loop or alternatives, whose decision goes
    // where its word says. False, with the decision in d, where the decision is past those the byte
    // holds (the copy's end, a 255, is past the bound too). An operation that writes an event before a
    // decision makes the decision in place, At and W given as offsets from its own places, so that no
    // step moves to the decision first.
    auto choose = [&](const uint32_t *At, TvqReplay::TEvent *W) __attribute__((always_inline))
    {
        // The byte is read before the steps, so that take and w stay in their registers up to the
        // dispatch instead of being copied to others.
        const std::size_t byte = *take;
        Put(W, DecisionEvent(byte));
        // The count a byte holds, read as that byte: no shift and mask of the word.
        if (byte >= reinterpret_cast<const uint8_t *>(At)[1]) [[unlikely]] {
            d = byte;
            ip = At;
            take += 1;
            w = W + 1;
            return false;
        }
        take += 1;
        w = W + 1;
        ip = PlaceAt(At + kHead + kPlace * byte);
        return true;
    };
    // The kinds the tokens of the run at Ip are to have are noted, a block at a time (see rsCheck). A
    // run of a block holds a block of them at its end.
    auto noteKinds = [&](bool Long) __attribute__((always_inline))
    {
        const auto *const counts = reinterpret_cast<const uint8_t *>(ip);
        int32_t *const to = expect + cursor;
        if (!Long || counts[2] <= kRunBlock) {
            std::memcpy(to, ip + counts[3] - kRunBlock, kRunBlock * sizeof(uint32_t));
            return;
        }
        const uint32_t *const kinds = ip + counts[3] - RunWords(counts[2]);
        for (uint32_t i = 0; i < counts[2]; i += kRunBlock)
            std::memcpy(to + i, kinds + i, kRunBlock * sizeof(uint32_t));
    };
    // The events of the run at Ip, Long where they take more than a block.
    auto putRun = [&](bool Long) __attribute__((always_inline))
    {
        const auto *const counts = reinterpret_cast<const uint8_t *>(ip);
        const std::size_t n = counts[1];
        // A token's word takes the cursor before the run, the other events' words are as they are.
        const TRunBlock base = TRunBlock{} + (static_cast<uint32_t>(cursor) << 2);
        const auto block = [&](uint32_t I) __attribute__((always_inline))
        {
            TRunBlock words, masks;
            std::memcpy(&words, ip + kHead + 2 * I, sizeof words);
            std::memcpy(&masks, ip + kHead + 2 * I + kRunBlock, sizeof masks);
            words += base & masks;
            std::memcpy(static_cast<void *>(w + I), &words, sizeof words);
        };
        block(0);
        if (Long) {
            uint32_t i = kRunBlock;
            do {
                block(i);
                i += kRunBlock;
            } while (i < counts[1]);
        }
        w += n;
        cursor += counts[2];
        ip += counts[3];
    };

    // The room for the events is looked at where the code enters a body, goes back to one or loops: up to
    // the next such place it writes no more than Straight events. What is done seldom is out of the way
    // at the end, so that the dispatch stays small enough for the compiler to copy it into every
    // operation.
room:
    if (w >= wLimit) [[unlikely]]
        goto grow;
next:
    goto *OpCode(ip);

doEmitChecked:
    noteKinds(false);
doEmit:
    putRun(false);
    goto next;
doEmitChoiceChecked:
    noteKinds(false);
doEmitChoice:
    putRun(false);
    goto doChoice;
doEmitLongChecked:
    noteKinds(true);
doEmitLong:
    putRun(true);
    goto next;
doEmitLongChoiceChecked:
    noteKinds(true);
doEmitLongChoice:
    putRun(true);
    goto doChoice;
doTokenChecked:
    expect[cursor] = static_cast<int32_t>(ip[kHead]);
doToken:
    ++cursor;
    Put(w, static_cast<uint32_t>(cursor) << 2 | TvqReplay::evToken);
    w += 1;
    ip += kHead + 1;
    goto next;
doEvent:
    Put(w, ip[kHead]);
    w += 1;
    ip += kHead + 1;
    goto next;
doTokenChoiceChecked:
    expect[cursor] = static_cast<int32_t>(ip[kHead]);
doTokenChoice:
    ++cursor;
    Put(w, static_cast<uint32_t>(cursor) << 2 | TvqReplay::evToken);
    if (choose(ip + kHead + 1, w + 1))
        goto next;
    goto wideChoice;
doEventChoice:
    Put(w, ip[kHead]);
    if (choose(ip + kHead + 1, w + 1))
        goto next;
    goto wideChoice;
doCall:
    // Every call is linked to its body when the code is made: none runs unlinked.
    save();
    seldom(rsUnlinked);
    load();
    goto next;
doCallAt:
    if (rp == rpEnd) [[unlikely]]
        goto deeper;
    *rp = ip + kHead + kPlace;
    ++rp;
    ip = PlaceAt(ip + kHead);
    goto room;
doCallAtChoice:
    if (rp == rpEnd) [[unlikely]]
        goto deeper;
    *rp = ip + kHead + kPlace;
    ++rp;
    ip = PlaceAt(ip + kHead);
    if (w >= wLimit) [[unlikely]]
        goto grow;
    goto doChoice;
doReturn:
    ip = rp[-1];
    asm("" : "+r"(ip));
    --rp;
    goto room;
doExit:
    if (checked) [[unlikely]] {
        // Mostly every kind is as noted: one comparison tells, the check looks at them one by one only
        // where it does not.
        const std::ptrdiff_t end = cursor + 1;
        if (end > first && (end > KindsCount() ||
                            std::memcmp(KindsData() + first, program.Expected.data(),
                                        static_cast<std::size_t>(end - first) * sizeof(int32_t)) != 0)) {
            save();
            seldom(rsCheck);
            load();
        }
    }
    log.PutTakeAt(logAt(take));
    PutReplayCursors(static_cast<int>(cursor), decisions());
    // The room past the events goes, cut back in place (a resize is a call).
    written.erase(written.begin() + (w - written.data()), written.end());
    return false;
doJump:
    ip = PlaceAt(ip + kHead);
    goto next;
doJumpBack:
    ip = PlaceAt(ip + kHead);
    goto room;
doChoice:
    if (choose(ip, w))
        goto next;
    goto wideChoice;

wideChoice:
    if (d == 255) {
        // The copy's end: the decision is read again past it, and goes by the full count below (the
        // byte's bound is the lesser of the two).
        --take;
        --w;
        save();
        seldom(rsTake);
        load();
        d = static_cast<uint32_t>(st.Value);
        Put(w, static_cast<uint32_t>(d) << 2 | TvqReplay::evDecision);
        ++w;
    }
    // Past the decisions a byte holds: alternatives past the 255th, or a decision the construct does not
    // hold.
    if (d < (*ip >> 16)) {
        ip = PlaceAt(ip + kHead + kPlace * d);
        goto next;
    }
    if (checked) {
        save();
        seldom(rsCheck);
        load();
    }
    log.PutTakeAt(logAt(take));
    PutReplayCursors(static_cast<int>(cursor), decisions());
    RaiseWalkError((*ip & 0xff) == opOption ? "an option"
                   : (*ip & 0xff) == opLoop ? "a loop"
                                            : "alternatives",
                   static_cast<int32_t>(d));
grow:
    save();
    seldom(rsRoom);
    load();
    if (st.Stop) [[unlikely]]
        return true;
    goto next;
deeper:
    save();
    seldom(rsDeeper);
    load();
    goto next;
}
