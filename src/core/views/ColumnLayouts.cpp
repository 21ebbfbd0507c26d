/*
 * Builds the column sets of the paper lists: GetColumnDefaults fills in what a tag fixes, and Add,
 * LoadDefaults and Load fill the collection from a built-in set or from one section of the columns
 * file, which Save rewrites. Load and LoadDefaults both clear the collection first, so either can
 * be called again to switch sections.
 */
#include "ColumnLayouts.h"

#include "shell/IniFile.h"
#include "shell/IniStringList.h"

namespace {

constexpr int FullOptions
    = coAllowClick | coDraggable | coEnabled | coParentColor | coResizable | coShowDropMark | coVisible; // 247
// An ordinary column the user cannot resize, for tags whose minimum and maximum widths are equal.
constexpr int FixedSizeOptions = FullOptions & ~coResizable; // 215
// Can be clicked but neither dragged nor resized, and carries Fixed.
constexpr int MarkerOptions = coAllowClick | coEnabled | coParentColor | coShowDropMark | coVisible | coFixed; // 725

struct TBuiltIn
{
    int Tag;
    int Width;
};

} // namespace

const QString TColumns::JournalsSection = QStringLiteral("COLUMNS_JOURNALS");
const QString TColumns::SearchSection = QStringLiteral("COLUMNS_SEARCH");
const QString TColumns::GroupsSection = QStringLiteral("COLUMNS_GROUPS");

TColumnDesc GetColumnDefaults(int tag)
{
    struct TDefaults
    {
        const char *Caption;
        int Min, Max;
        Qt::Alignment Alignment;
        int Options;
    };
    // Indexed by tag minus 90, so the rows must stay in tag order from 90 to 102 without gaps: tag
    // 98 reads table[8], Year at 55 to 55.
    static const TDefaults table[] = {
        {"", 50, 50, Qt::AlignHCenter, MarkerOptions}, // 90: the library-file marker
        {"ID", 40, 900, Qt::AlignRight, FullOptions}, // 91
        {"Authors", 30, 900, Qt::AlignLeft, FullOptions}, // 92
        {"Title", 30, 900, Qt::AlignLeft, FullOptions}, // 93
        {"Journal", 60, 900, Qt::AlignLeft, FullOptions}, // 94
        {"Volume", 70, 100, Qt::AlignHCenter, FullOptions}, // 95
        {"Issue", 40, 900, Qt::AlignHCenter, FullOptions}, // 96
        {"Pages", 30, 100, Qt::AlignHCenter, FullOptions}, // 97
        {"Year", 55, 55, Qt::AlignHCenter, FixedSizeOptions}, // 98
        {"No", 20, 900, Qt::AlignRight, FullOptions}, // 99
        {"Added", 90, 90, Qt::AlignHCenter, FixedSizeOptions}, // 100
        {"Key", 40, 900, Qt::AlignLeft, FullOptions}, // 101: the citation key
        {"Review", 50, 70, Qt::AlignHCenter, FullOptions}, // 102: marked for review
    };
    TColumnDesc column;
    column.Tag = tag;
    // Other tags keep an empty caption, zero limits and no options, so they lack the Visible flag;
    // this check also keeps the table index in range.
    if (tag < 90 || tag > 102)
        return column;
    const TDefaults &defaults = table[tag - 90];
    column.Caption = QString::fromLatin1(defaults.Caption);
    column.MinWidth = defaults.Min;
    column.MaxWidth = defaults.Max;
    column.Alignment = defaults.Alignment;
    column.Options = defaults.Options;
    return column;
}

TColumns::TColumns(const QString &fileName)
    : FIniFile(std::make_unique<TIniFile>(fileName))
{ }

TColumns::~TColumns() = default;

void TColumns::Add(int tag, int width, int position)
{
    TColumnDesc column = GetColumnDefaults(tag);
    // Width is taken as given and the limits apply only through ClampedWidth, so the built-in Year
    // width of 200 reads back as 55.
    column.Width = width;
    column.Position = position;
    FColumns.append(column);
}

void TColumns::LoadDefaults(const QString &section)
{
    FColumns.clear();
    QList<TBuiltIn> set;
    if (section == JournalsSection)
        set = {{90, 15}, {91, 40}, {92, 200}, {93, 200}, {95, 70}, {96, 80}, {97, 200}, {98, 200}, {100, 200}};
    else if (section == SearchSection)
        set = {
            {90, 15}, {91, 40}, {94, 150}, {92, 200}, {93, 200}, {95, 70}, {96, 80}, {97, 200}, {98, 200}, {100, 200}};
    else if (section == GroupsSection)
        set = {
            {90, 15}, {99, 35}, {94, 150}, {92, 200}, {93, 200}, {95, 70}, {96, 80}, {97, 200}, {98, 200}, {100, 200}};
    // Positions are the indexes in the set, counted from 0, so the built-in order is also the
    // shown order; an unknown section leaves both the set and the collection empty.
    for (qsizetype i = 0; i < set.size(); ++i)
        Add(set[i].Tag, set[i].Width, int(i));
}

void TColumns::Load(const QString &section)
{
    FColumns.clear();
    const auto keys = FIniFile->ReadSection(section);
    // Only a section with no keys falls back to the built-in set; a section whose keys are all
    // rejected below gives no columns.
    if (keys.isEmpty()) {
        LoadDefaults(section);
        return;
    }
    // File order decides the collection order; the number in the key name is not used.
    for (const auto &[key, value] : keys) {
        if (!key.startsWith(QLatin1String("Column")))
            continue;
        TIniStringList items;
        items.SetDelimitedText(value);
        // Values that do not split into exactly three parts, or that have a part that is not an
        // integer, are skipped; unknown tags are still added.
        if (items.Items.size() != 3)
            continue;
        bool tagOk = false, widthOk = false, positionOk = false;
        const int tag = items.Items[0].toInt(&tagOk);
        const int width = items.Items[1].toInt(&widthOk);
        const int position = items.Items[2].toInt(&positionOk);
        if (tagOk && widthOk && positionOk)
            Add(tag, width, position);
    }
}

void TColumns::Save(const QString &section)
{
    QList<std::pair<QString, QString>> keys;
    for (qsizetype i = 0; i < FColumns.size(); ++i) {
        TIniStringList items;
        items.Items = {QString::number(FColumns[i].Tag), QString::number(FColumns[i].Width),
            QString::number(FColumns[i].Position)};
        // Keys are renumbered from the collection index, so gaps left by skipped entries close up;
        // the stored position is separate from the key number.
        keys.append({QStringLiteral("Column%1").arg(i), items.DelimitedText()});
    }
    FIniFile->ReplaceSection(section, keys);
}
