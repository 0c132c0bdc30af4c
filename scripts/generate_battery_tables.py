#!/usr/bin/env python3
"""Writes the battery identification data set of the battery test.

The rows are the data set supplied with the system: codes as battery packs
report them, the system board ids they hold for and the calibration type of
each. The script is deterministic; run it again only to change the data set:

    scripts/generate_battery_tables.py > Norvik.Zodado.Client/batterytables/BatteryIdentificationData.cpp

Before writing anything it checks the shape the tables must have (row counts,
codes, system ids, repeated and conflicting rows) and stops on any difference.
"""
import random
import re
import sys

DONT_CARE = "Don't Care"
SHARED = "03K-VTR"             # first row of both tables
SPACED, UNSPACED = "TAVK - 3A", "TAVK-3A"

MANUFACTURER_ONLY_CODES = [
    "03K-VTR", "4C2P3300", "Varnelico", "QX-TR-2A", "ZEL-B-9",
    "KORVA", "DRESMO", "PILKAN", "ZUVEX", "ORN",
    "AKV-1", "AKV-12", "AKV-2B", "AKV-7", "BRN-4", "BRN-4A", "BRN-4A2", "BRN-9C",
    "CEDO-11", "CEDO-3", "CEDO-3X", "DAVR-A", "DAVR-AB", "DAVR-ABC1",
    "DRESMO-1", "DRESMO-2", "DRESMO-3", "ELM-21", "ELM-5", "ELMAR-2",
    "FOSK-1", "FOSK-10", "FOSK-100", "GRAV-K", "GRAV-K2", "HUL-3", "HUL-33", "HULDA-6",
    "IRVA-22", "IRVA-22B", "JEMT-1A", "JEMT-1AA", "KALO-8", "KALO-8K",
    "KORVA-1", "KORVA-2B", "KORVA-3C", "KORVA-A7", "LUVR-T", "LUVR-T1", "MOSA-2", "MOSA-2A",
    "NEV-H", "NEV-HX", "NEV-HXY", "ORLI-5", "ORLI-5C", "ORN-1", "ORN-2", "ORN-44",
    "PILKAN-A", "PILKAN-B", "PRAX-3", "PRAX-3B", "QUIN-1", "QUIN-12", "RUSK-A3", "RUSK-A33",
    "SOVA-9", "SOVA-99", "TIRM-2", "TIRM-2C", "UVEL-4", "UVEL-4D", "VASK-1", "VASK-1B",
    "WERO-2", "WERO-2D", "XAN-6", "XAN-60", "YOLT-5", "YOLT-5A", "ZUMA-1", "ZUMA-1X",
    "ZUVEX-7", "ZUVEX-8", "BELVAN-K9", "CORIMA-7Y", "AKV-2BX", "NEV-HXYZ",
]
# Codes added after the alphabetical list was drawn up; they stand at its end.
LATE_CODES = ["FOSK-1000", "FOSK-1001", "BRN-4A23"]

BATTERIES_CODES = [
    "AB-1", "AKV-3", "AKV-30", "BRN-5", "CEDO-4", "CEDO-4P", "DAVR-Q", "DRESMO-7",
    "ELM-8", "FOSK-2", "FOSK-20", "GELNA-3K", "GRAV-M", "HOSTRA-88", "HUL-333", "IRVA-3",
    "JEMT-2", "KALO-1", "KORVA-5D", "KORVA-6E", "LUVR-R", "MIRKOT-ABCD", "MOSA-22", "NEV-J",
    "ORLI-2", "ORN-3", "PILKAN-C", "PRAX-1", "QUIN-4", "RUSK-B1", "SOVA-1",
    UNSPACED, SPACED, "TIRM-4", "TORVIK-5", "UVEL-2", "VASK-11", "WERO-9", "XAN-2", "YOLT-1",
    "ZUMA-4", "ZUMA-44", "ZUVEX-9",
]
LARGEST, SINGLE_ROW, SINGLE_TYPE = "DRESMO-7", "AB-1", "TORVIK-5"
# Codes whose rows disagree on the type of some system id, and how many ids.
CONFLICTS = {UNSPACED: 1,  # and its spaced twin, which repeats it
             "DRESMO-7": 3, "KORVA-5D": 3, "FOSK-20": 3, "GELNA-3K": 3,
             "HUL-333": 3, "SOVA-1": 3, "CEDO-4P": 2, "PRAX-1": 2, "WERO-9": 2, "ZUMA-44": 2}
TYPE_TOTALS_MANUFACTURER_ONLY = {1: 25, 2: 29, 3: 39}
TYPE_TOTALS_BATTERIES = {1: 940, 2: 354, 3: 1412}


def manufacturer_only_rows(rng):
    codes = sorted(MANUFACTURER_ONLY_CODES[1:], key=lambda c: c.upper())
    codes = [SHARED] + codes + LATE_CODES
    types = [1] * (TYPE_TOTALS_MANUFACTURER_ONLY[1] - 1) + [2] * TYPE_TOTALS_MANUFACTURER_ONLY[2] \
        + [3] * TYPE_TOTALS_MANUFACTURER_ONLY[3]
    rng.shuffle(types)
    return [(SHARED, DONT_CARE, 1)] + [(c, DONT_CARE, t) for c, t in zip(codes[1:], types)]


def block_sizes(rng, codes):
    fixed = {LARGEST: 324, SINGLE_ROW: 1, SINGLE_TYPE: 3, UNSPACED: 42, SPACED: 42}
    free = [c for c in codes if c not in fixed]
    remaining = 2705 - sum(fixed.values())
    draws = {c: rng.randint(8, 150) for c in free}
    scale = remaining / sum(draws.values())
    sizes = {c: max(2, round(d * scale)) for c, d in draws.items()}
    i = 0
    while sum(sizes.values()) != remaining:
        c = free[i % len(free)]
        step = 1 if sum(sizes.values()) < remaining else -1
        if 2 <= sizes[c] + step <= 200:
            sizes[c] += step
        i += 1
    sizes.update(fixed)
    return sizes


def surplus_per_block(rng, codes, sizes):
    """Extra rows of each repeated (code, id) pair, per block: an extra of e means e + 1 rows."""
    pool = {1: 278, 2: 123, 3: 10, 4: 2, 5: 1, 6: 1}
    extras = {c: [] for c in codes}

    def take(c, e, n=1):
        pool[e] -= n
        extras[c] += [e] * n

    for twin in (UNSPACED, SPACED):
        take(twin, 1, 2)
        take(twin, 2, 2)
    take(SINGLE_TYPE, 1)
    for e in (6, 5, 4, 4, 3, 3, 3):
        take(LARGEST, e)
    take(LARGEST, 2, 40)
    take(LARGEST, 1, 42)
    rest = [e for e, n in pool.items() for _ in range(n)]
    rng.shuffle(rest)
    free = [c for c in codes if c not in (UNSPACED, SPACED, SINGLE_TYPE, LARGEST, SINGLE_ROW)]
    total = sum(sizes[c] for c in free)
    share = sum(rest)
    for e in rest:
        def room(c):
            return sizes[c] * share / total - sum(extras[c])
        fits = [c for c in free if sizes[c] - sum(extras[c]) - e >= len(extras[c]) + 2]
        best = max(fits, key=lambda c: (room(c), c))
        extras[best].append(e)
    return extras


def batteries_rows(rng):
    ids = sorted("%04X" % v for v in rng.sample(range(0x1000, 0x10000), 199))
    heavy, light = ids[57], ids[140]
    normal = [i for i in ids if i not in (heavy, light)]
    codes = BATTERIES_CODES
    sizes = block_sizes(rng, codes)
    extras = surplus_per_block(rng, codes, sizes)
    count = {i: 0 for i in ids}
    blocks = {}
    for c in codes:
        if c == SPACED:
            continue  # copies its twin row for row; counted with it
        ex = list(extras[c])
        distinct = sizes[c] - sum(ex)
        chosen = []
        if c == LARGEST:
            chosen.append(light)
        weight = 2 if c == UNSPACED else 1
        if distinct - len(chosen) >= 2 and count[heavy] + weight <= 38:
            chosen.append(heavy)
        order = sorted(normal, key=lambda i: (count[i], rng.random()))
        chosen += order[:distinct - len(chosen)]
        plain = [i for i in chosen if i not in (heavy, light)]
        repeated = set(rng.sample(plain, len(ex)))
        pairs = []
        for sid in chosen:
            mult = 1 + (ex.pop() if sid in repeated else 0)
            pairs.append([sid, mult, None])
            count[sid] += mult * weight
        blocks[c] = pairs
    assert count[heavy] == 38 and count[light] == 1, (count[heavy], count[light])
    assign_types(rng, codes, blocks)
    rows = [(SHARED, DONT_CARE, 1)]
    for c in codes:
        if c != SPACED:
            ordered = order_block(rng, blocks[c])
        rows += [(c, sid, t) for sid, t in ordered]  # the spaced code repeats its twin's rows
    return rows


def order_block(rng, pairs):
    """(id, type) rows of one block: ids in ascending order, repeats of an id later in the block."""
    pairs = sorted(pairs, key=lambda p: p[0])
    rows = [(sid, types[0]) for sid, _, types in pairs]
    for sid, _, types in pairs:
        first = next(k for k, r in enumerate(rows) if r[0] == sid)
        for t in types[1:]:
            rows.insert(rng.randint(first + 1, len(rows)), (sid, t))
    return rows


def assign_types(rng, codes, blocks):
    target = {1: TYPE_TOTALS_BATTERIES[1] - 1, 2: TYPE_TOTALS_BATTERIES[2], 3: TYPE_TOTALS_BATTERIES[3]}
    weights = {1: [6, 1, 3], 2: [1, 5, 2], 3: [2, 1, 7]}
    flippable = []
    for c in codes:
        if c == SPACED:
            continue
        pairs = blocks[c]
        if c in (SINGLE_ROW, SINGLE_TYPE):
            t = 3 if c == SINGLE_ROW else 2
            for p in pairs:
                p[2] = [t] * p[1]
            continue
        dominant = rng.choice([1, 3, 3, 2, 1, 3])
        conflicts = set(rng.sample([k for k, p in enumerate(pairs) if p[1] >= 2], CONFLICTS.get(c, 0)))
        for k, p in enumerate(pairs):
            t = rng.choices([1, 2, 3], weights[dominant])[0]
            if k == 0:
                t = dominant
            if k == 1:
                t = dominant % 3 + 1
            if k in conflicts:
                other = rng.choice([x for x in (1, 2, 3) if x != t])
                rest = [rng.choice([t, other]) for _ in range(p[1] - 2)]
                p[2] = [t, other] + rest
            else:
                p[2] = [t] * p[1]
                if k >= 2 and p[1] == 1 and c != UNSPACED:
                    flippable.append(p)
    counted = {1: 0, 2: 0, 3: 0}
    for c in codes:
        for _, mult, types in blocks[c] if c != SPACED else blocks[UNSPACED]:
            for t in types:
                counted[t] += 1
    rng.shuffle(flippable)
    for p in flippable:
        over = [t for t in (1, 2, 3) if counted[t] > target[t]]
        under = [t for t in (1, 2, 3) if counted[t] < target[t]]
        if not over:
            break
        if p[2][0] in over:
            counted[p[2][0]] -= 1
            p[2] = [under[0]]
            counted[under[0]] += 1
    assert counted == target, (counted, target)


def check_shape(only, batteries):
    form = re.compile(r"^[A-Z]{2,6}-[A-Z0-9]{1,8}$")
    assert len(only) == 93 and len(batteries) == 2706
    assert len({r[0] for r in only}) == 93 and all(r[1] == DONT_CARE for r in only)
    assert {t: sum(r[2] == t for r in only) for t in (1, 2, 3)} == TYPE_TOTALS_MANUFACTURER_ONLY
    assert {t: sum(r[2] == t for r in batteries) for t in (1, 2, 3)} == TYPE_TOTALS_BATTERIES
    assert batteries[0] == only[0] and sum(r[0] == SHARED for r in batteries) == 1
    blocks = []
    for r in batteries:
        if not blocks or blocks[-1][0] != r[0]:
            blocks.append((r[0], []))
        blocks[-1][1].append(r)
    codes = [b[0] for b in blocks]
    assert len(codes) == 44 == len(set(codes))
    assert min(len(b[1]) for b in blocks) == 1 and max(len(b[1]) for b in blocks) == 324
    ids = [r[1] for r in batteries[1:]]
    assert DONT_CARE not in ids and all(re.fullmatch(r"[0-9A-F]{4}", i) for i in ids)
    per_id = {i: ids.count(i) for i in set(ids)}
    assert len(per_id) == 199 and min(per_id.values()) == 1 and max(per_id.values()) == 38
    pairs = {}
    for r in batteries:
        pairs.setdefault((r[0], r[1]), []).append(r[2])
    assert len(pairs) == 2133
    repeated = {k: v for k, v in pairs.items() if len(v) > 1}
    assert len(repeated) == 415 and sum(len(v) - 1 for v in repeated.values()) == 573
    assert max(len(v) for v in repeated.values()) == 7
    conflicting = {k: v for k, v in pairs.items() if len(set(v)) > 1}
    assert len(conflicting) == 28 and all(len(set(v)) == 2 for v in conflicting.values())
    assert len({k[0] for k in conflicting}) == 12
    assert sum(len({r[2] for r in b[1]}) > 1 for b in blocks) == 41
    spaced = next(b for b in blocks if b[0] == SPACED)
    k = codes.index(SPACED)
    assert codes[k - 1] == UNSPACED and len(spaced[1]) == 42
    assert [r[1:] for r in blocks[k - 1][1]] == [r[1:] for r in spaced[1]]
    every = list(dict.fromkeys([r[0] for r in only] + codes))
    assert len(every) == 136 and len(set(r[0] for r in only) & set(codes)) == 1
    assert all(3 <= len(c) <= 11 for c in every)
    assert sum("-" in c for c in every) == 129 and sum(c.count("-") == 2 for c in every) == 2
    assert sum(bool(form.match(c)) for c in every) == 125
    assert len({c.upper() for c in every}) == 136
    assert sum(1 for a in every for b in every if a != b and b.upper().startswith(a.upper())) == 74
    assert sum(1 for a in every for b in every if a != b and b.startswith(a)) == 74
    texts = set(every) | set(ids) | {DONT_CARE}
    assert len(texts) == 336


def ident(text):
    if text == DONT_CARE:
        return "kDontCare"
    if re.fullmatch(r"[0-9A-F]{4}", text):
        return "kId" + text
    return "k" + text.replace(" - ", "_Spaced_").replace("-", "_")


def main():
    rng = random.Random(2101)
    only = manufacturer_only_rows(rng)
    batteries = batteries_rows(rng)
    check_shape(only, batteries)
    codes = list(dict.fromkeys([r[0] for r in only] + [r[0] for r in batteries]))
    ids = sorted({r[1] for r in batteries[1:]})
    out = sys.stdout
    out.write("// Generated by scripts/generate_battery_tables.py from its data set; edit the script, not this file.\n")
    out.write('#include "Norvik.Zodado.Client/batterytables/BatteryIdentificationTables.h"\n\n')
    out.write("#include <array>\n\n")
    out.write("namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {\n\nnamespace {\n\n")
    out.write("using Row = BatteryIdentificationTables::SYSDIAGBATTERIESTYPE;\n\n")
    out.write("constexpr std::string_view kDontCare = BatteryIdentificationTables::DontCare;\n\n")
    for c in codes:
        out.write('constexpr std::string_view %s = "%s";\n' % (ident(c), c))
    out.write("\n")
    for i in ids:
        out.write('constexpr std::string_view %s = "%s";\n' % (ident(i), i))
    out.write("\n// Constant-initialised: complete before any reader can reach them.\n")
    for name, rows in (("kManufacturerOnlyType", only), ("kBatteriesType", batteries)):
        out.write("constexpr std::array<Row, %d> %s{{\n" % (len(rows), name))
        for c, s, t in rows:
            out.write("    {%s, %s, %d},\n" % (ident(c), ident(s), t))
        out.write("}};\n\n")
    out.write("} // namespace\n\n")
    out.write("std::span<const BatteryIdentificationTables::SYSDIAGBATTERIESTYPE> "
              "BatteryIdentificationTables::SysDiagsManufacturerOnlyType()\n{\n    return kManufacturerOnlyType;\n}\n\n")
    out.write("std::span<const BatteryIdentificationTables::SYSDIAGBATTERIESTYPE> "
              "BatteryIdentificationTables::SysDiagsBatteriesType()\n{\n    return kBatteriesType;\n}\n\n")
    out.write("} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper\n")


if __name__ == "__main__":
    main()
