"""Quality against speed: reads velumor_measure's front_*.csv files, draws one
picture per rate pair and makes the tables and verdicts of docs/quality.md.

An entry's quality here is its worst component: the largest line, against
the tone, that any tone leaves in the output's band (passband tones: every
other line; folding tones: what lands in the passband). An entry is on the
front when no other entry is both faster and cleaner.
"""
import csv
import math
import os
import re
from dataclasses import dataclass

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

# The order of the pages' tables; pairs measured beyond these follow.
PAIR_ORDER = [(22050, 8000), (8000, 22050), (24000, 8000), (22050, 16000), (48000, 16000),
              (44100, 16000), (32000, 16000), (44100, 48000), (48000, 44100), (16000, 48000),
              (8000, 16000)]
# The pairs whose pictures the page shows; the others are linked.
SHOWN_PAIRS = [(22050, 8000), (24000, 8000), (44100, 48000)]
DESIGNED = "Velumor designed"
BUILTIN = "Velumor built-in"
FAMILIES = [  # name prefix, colour, marker
    (DESIGNED, "black", "*"),
    (BUILTIN, "dimgray", "D"),
    ("speexdsp", "tab:blue", "o"),
    ("libsamplerate", "tab:green", "s"),
    ("soxr", "tab:red", "^"),
]
TARGET_DB = -90.0


@dataclass
class Entry:
    name: str
    worst_db: float  # passband tones: worst other line against the tone
    worst_hz: float
    worst_tone_hz: float
    alias_db: float  # folding tones: worst line left in the passband; -inf: none
    alias_hz: float
    alias_tone_hz: float
    deviation_db: float
    speed: float  # x real time

    @property
    def overall_db(self):
        return max(self.worst_db, self.alias_db)

    def beats(self, other):
        return self.speed > other.speed and self.overall_db < other.overall_db


@dataclass
class Front:
    rates: tuple
    edge_hz: float
    fold_from_hz: float
    fold_to_hz: float
    timing: str
    entries: list
    design: dict

    @property
    def title(self):
        return f"{self.rates[0]} \u2192 {self.rates[1]} Hz"

    @property
    def key(self):
        return f"{self.rates[0]}_{self.rates[1]}"

    def entry(self, name):
        return next((e for e in self.entries if e.name == name), None)

    def beating(self, subject):
        return [e for e in self.entries if e.beats(subject)]

    def on_front(self, entry):
        return not self.beating(entry)


def _rows(path):
    with open(path, newline="") as handle:
        return list(csv.DictReader(handle))


def load_fronts(data):
    fronts = []
    for name in os.listdir(data):
        match = re.fullmatch(r"front_(\d+)_(\d+)\.csv", name)
        if not match:
            continue
        rates = (int(match.group(1)), int(match.group(2)))
        rows = _rows(os.path.join(data, name))
        entries = [Entry(r["converter"], *(float(r[k]) for k in (
            "worst_db", "worst_hz", "worst_tone_hz", "alias_db", "alias_hz", "alias_tone_hz",
            "deviation_db", "times_real_time"))) for r in rows]
        first = rows[0]
        timing = (f"{float(first['timing_seconds']):g} s of audio, median of "
                  f"{int(first['timing_passes'])} passes")
        design = _rows(os.path.join(data, f"front_{rates[0]}_{rates[1]}_design.csv"))[0]
        fronts.append(Front(rates, float(first["edge_hz"]), float(first["fold_from_hz"]),
                            float(first["fold_to_hz"]), timing, entries, design))
    order = {pair: i for i, pair in enumerate(PAIR_ORDER)}
    fronts.sort(key=lambda f: (order.get(f.rates, len(order)), f.rates))
    return fronts


def _family(name):
    for prefix, colour, marker in FAMILIES:
        if name.startswith(prefix):
            return prefix, colour, marker
    return name, "gray", "x"


def _place_labels(axis, fig, entries, points):
    """Puts each label beside its point, at the first of a few offsets where
    it overlaps no label placed before and no other point."""
    renderer = fig.canvas.get_renderer()
    taken = []
    marks = [axis.transData.transform(p) for p in points]
    offsets = [(8, -3), (8, 6), (8, -12), (-8, -3), (-8, 6), (-8, -12), (0, 10), (0, -16),
               (14, 14), (14, -20), (-14, 14), (-14, -20)]
    for entry, point in zip(entries, points):
        chosen = None
        for dx, dy in offsets:
            text = axis.annotate(entry.name, point, xytext=(dx, dy), textcoords="offset points",
                                 fontsize=7.5, ha="left" if dx >= 0 else "right", va="bottom")
            box = text.get_window_extent(renderer).expanded(1.04, 1.1)
            clear = not any(box.overlaps(other) for other in taken) and not any(
                box.contains(*m) for m in marks if not (m == axis.transData.transform(point)).all())
            if clear:
                chosen = box
                break
            text.remove()
        if chosen is None:  # every place taken: the first one anyway
            dx, dy = offsets[0]
            text = axis.annotate(entry.name, point, xytext=(dx, dy), textcoords="offset points",
                                 fontsize=7.5, va="bottom")
            chosen = text.get_window_extent(renderer)
        taken.append(chosen)


def plot_front(front, images):
    entries = front.entries
    speeds = [e.speed for e in entries]
    worst = [e.overall_db for e in entries]
    fig, axis = plt.subplots(figsize=(8.6, 6.2))
    axis.set_xscale("log")
    left, right = min(speeds) / 1.8, max(speeds) * 2.2
    top, bottom = min(worst) - 6, max(max(worst) + 6, 0)
    axis.set_xlim(left, right)
    axis.set_ylim(bottom, top)  # cleaner upwards
    designed = front.entry(DESIGNED)
    if designed is not None:
        axis.fill_between([designed.speed, right], designed.overall_db, top, color="gold", alpha=0.18,
                          linewidth=0, label="faster and cleaner than Velumor designed")
    ranked = sorted((e for e in entries if front.on_front(e)), key=lambda e: e.speed)
    axis.plot([e.speed for e in ranked], [e.overall_db for e in ranked], color="gray",
              linestyle="--", linewidth=0.9, drawstyle="steps-post", label="front (no entry both faster and cleaner)")
    axis.axhline(TARGET_DB, color="tab:purple", linestyle=":", linewidth=1.0, label="\u221290 dB, the target")
    seen = set()
    for e in entries:
        family, colour, marker = _family(e.name)
        size = 230 if e.name == DESIGNED else 60
        axis.scatter(e.speed, e.overall_db, s=size, color=colour, marker=marker, zorder=5,
                     edgecolors="white" if e.name == DESIGNED else "none", linewidths=0.6,
                     label=None if family in seen else family)
        seen.add(family)
    fig.tight_layout()
    _place_labels(axis, fig, entries, [(e.speed, e.overall_db) for e in entries])
    axis.set(xlabel="\u00d7 real time, 20 ms chunks, one thread (log): faster \u2192",
             ylabel="worst component, any tone (dB re tone): cleaner \u2191",
             title=f"Quality against speed, {front.title}, end to end")
    axis.grid(True, which="both", alpha=0.25)
    axis.legend(fontsize=7.5, loc="lower left", framealpha=0.9)
    fig.tight_layout()
    path = os.path.join(images, f"quality_speed_{front.key}.png")
    fig.savefig(path, dpi=110)
    plt.close(fig)
    return path


def _db(value, digits=1):
    return "none" if math.isinf(value) else f"{round(value, digits) + 0.0:.{digits}f}"


def _hz(value):
    return f"{value:,.0f}"


def _speed(value):
    return f"{value:,.0f}"


def _alias(front, entry):
    if front.fold_to_hz <= front.fold_from_hz:
        return "\u2013"
    if math.isinf(entry.alias_db):
        return "silent"
    return f"{_db(entry.alias_db)} ({_hz(entry.alias_tone_hz)} \u2192 {_hz(entry.alias_hz)})"


def _names(entries):
    return ", ".join(e.name for e in entries)


def pair_table(front):
    lines = [
        f"| {front.title} | worst component, dB (tone \u2192 line, Hz) | folding tones: worst left "
        "in the band, dB (tone \u2192 line) | passband, \u00b1 dB | \u00d7 real time | on the front |",
        "|---|---:|---:|---:|---:|:---:|",
    ]
    for e in front.entries:
        name = f"**{e.name}**" if e.name.startswith("Velumor") else e.name
        lines.append(
            f"| {name} | {_db(e.worst_db)} ({_hz(e.worst_tone_hz)} \u2192 {_hz(e.worst_hz)}) "
            f"| {_alias(front, e)} | {e.deviation_db:.3f} | {_speed(e.speed)} "
            f"| {'yes' if front.on_front(e) else ''} |")
    return "\n".join(lines)


def designed_summary(fronts):
    lines = [
        "| pair | L | taps | worst component, dB (tone \u2192 line, Hz) | folding tones: worst left in "
        "the band, dB | passband, \u00b1 dB | \u00d7 real time | reported by the design: worst, dB "
        "| peer settings faster and cleaner |",
        "|---|---:|---:|---:|---:|---:|---:|---:|---|",
    ]
    for front in fronts:
        e = front.entry(DESIGNED)
        if e is None:
            continue
        alias = _alias(front, e).split(" (")[0]
        lines.append(
            f"| {front.title} | {int(front.design['factor'])} | {int(front.design['taps']):,} "
            f"| {_db(e.worst_db)} ({_hz(e.worst_tone_hz)} \u2192 {_hz(e.worst_hz)}) | {alias} "
            f"| {e.deviation_db:.3f} | {_speed(e.speed)} "
            f"| {_db(float(front.design['worst_component_db']))} "
            f"| {_names(front.beating(e)) or 'none'} |")
    return "\n".join(lines)


def builtin_table(fronts):
    lines = [
        "| pair | worst component, dB (tone \u2192 line, Hz) | folding tones: worst left in the band, "
        "dB (tone \u2192 line) | passband, \u00b1 dB | \u00d7 real time | \u00d7 real time of the "
        "designed default | peer settings faster and cleaner |",
        "|---|---:|---:|---:|---:|---:|---|",
    ]
    for front in fronts:
        e = front.entry(BUILTIN)
        if e is None:
            continue
        designed = front.entry(DESIGNED)
        lines.append(
            f"| {front.title} | {_db(e.worst_db)} ({_hz(e.worst_tone_hz)} \u2192 {_hz(e.worst_hz)}) "
            f"| {_alias(front, e)} | {e.deviation_db:.3f} | {_speed(e.speed)} "
            f"| {_speed(designed.speed) if designed else ''} | {_names(front.beating(e)) or 'none'} |")
    return "\n".join(lines)


def _loss(db):
    return f"{db:.1f}" if db >= 1 else f"{db:.2f}"


def _some(entries, what):
    """Names a few entries, or counts them when there are many."""
    if len(entries) > 4:
        return f"{len(entries)} entries are {what}"
    return f"{_names(entries)} {'is' if len(entries) == 1 else 'are'} {what}"


def _verdict(front, subject):
    e = front.entry(subject)
    beating = front.beating(e)
    if not beating:
        cleaner = [p for p in front.entries if p.overall_db < e.overall_db]
        faster = [p for p in front.entries if p.speed > e.speed]
        parts = ["on the front: no entry is both faster and cleaner"]
        if not faster:
            parts.append("it is the fastest entry")
        if not cleaner:
            parts.append("it is the cleanest entry")
        if cleaner:
            parts.append(_some(cleaner, "cleaner but slower"))
        if faster:
            parts.append(_some(faster, "faster but less clean"))
        return "; ".join(parts) + "."
    drooping = [b for b in beating if b.deviation_db > 0.1]
    text = f"**not on the front**: {_some(beating, 'both faster and cleaner')}"
    if drooping:
        text += " (of these, " + ", ".join(
            f"{b.name} loses {_loss(b.deviation_db)} dB" for b in drooping) + " by the band edge)"
    return text + "."


def verdicts(fronts, subject):
    lines = []
    for front in fronts:
        if front.entry(subject) is None:
            continue
        lines.append(f"- {front.title}: {_verdict(front, subject)}")
    return "\n".join(lines)


def overview(fronts):
    """A few generated sentences: where the designed default stands overall."""
    mine = [(f, f.entry(DESIGNED)) for f in fronts if f.entry(DESIGNED) is not None]
    if not mine:
        return ""
    on = [f.title for f, e in mine if f.on_front(e)]
    cleanest = min(mine, key=lambda m: m[1].overall_db)
    dirtiest = max(mine, key=lambda m: m[1].overall_db)
    slowest = min(mine, key=lambda m: m[1].speed)
    fastest = max(mine, key=lambda m: m[1].speed)
    lines = [
        f"- Velumor designed is on the front for {len(on)} of {len(mine)} pairs"
        + (f" ({', '.join(on)})." if on else "."),
        f"- Its worst component, any tone, lies between {_db(dirtiest[1].overall_db)} dB "
        f"({dirtiest[0].title}) and {_db(cleanest[1].overall_db)} dB ({cleanest[0].title}); "
        f"its passband stays within ±{max(e.deviation_db for _, e in mine):.3f} dB.",
        f"- Its speed lies between {_speed(slowest[1].speed)} × real time ({slowest[0].title}) "
        f"and {_speed(fastest[1].speed)} × ({fastest[0].title}).",
    ]
    counts = {}
    for front, e in mine:
        for b in front.beating(e):
            counts[b.name] = counts.get(b.name, 0) + 1
    if counts:
        ranked = sorted(counts.items(), key=lambda item: (-item[1], item[0]))
        lines.append("- Faster and cleaner on the most pairs: " + ", ".join(
            f"{name} ({count})" for name, count in ranked) + ".")
    return "\n".join(lines)


def picture_links(fronts):
    shown = [f for f in fronts if f.rates in SHOWN_PAIRS]
    others = [f for f in fronts if f.rates not in SHOWN_PAIRS]
    parts = [f"![Quality against speed, {f.title}](images/quality_speed_{f.key}.png)" for f in shown]
    if others:
        parts.append("The other pairs: " + ", ".join(
            f"[{f.title}](images/quality_speed_{f.key}.png)" for f in others) + ".")
    return "\n\n".join(parts)


def all_tables(fronts):
    return "\n\n".join(pair_table(f) for f in fronts)


def timing_note(fronts, machine):
    note = fronts[0].timing if fronts else ""
    return f"{note}, on {machine}" if machine else note


def sections(fronts, machine=""):
    """The page's generated parts, by the name of their BEGIN/END markers."""
    return {
        "front designed": designed_summary(fronts),
        "front overview": overview(fronts),
        "front verdicts designed": verdicts(fronts, DESIGNED),
        "front pictures": picture_links(fronts),
        "front builtin": builtin_table(fronts),
        "front verdicts builtin": verdicts(fronts, BUILTIN),
        "front tables": all_tables(fronts),
        "front timing": timing_note(fronts, machine),
    }
