/*
 * Builds the XML text of the xlsx package parts other than the worksheets: the content types, the
 * root and workbook relationships, the workbook with its sheet list and print areas, and the app
 * and core properties. The sheet count ties the parts together. Sheet i is the part
 * worksheets/sheet{i}.xml, relationship rId{i} and sheetId i, and the theme and styles follow as
 * rId{sheets+1} and rId{sheets+2]. So contentTypesXml, workbookRelationshipsXml and workbookXml
 * must be given the same count and sheet order. appPropertiesXml lists the same sheet names and
 * print areas that workbookXml defines.
 */
#include "excel/xlsx_package_parts.h"

#include <algorithm>
#include <cstdio>

#include "core/system_time.h"

namespace mireva::excel {

namespace {

constexpr std::string_view kRelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kOfficeRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kSheetContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// Only ASCII A–Z is folded; bytes of multibyte characters pass unchanged, so names differing there
// in case still compare unequal.
std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Row and column are zero-based and the row is written one-based, so row 9 ends in "$10"; both
// parts carry "$" so the reference stays absolute.
std::string absoluteCell(int row, int col) { return "$" + columnName(col) + "$" + std::to_string(row + 1); }

// A single-cell area gives one reference with no colon; otherwise first and last cells are joined,
// each after the sheet name as quotedSheetName renders it.
std::string printAreaFormula(const PrintAreaName& p) {
    const CellRange& a = p.area;
    std::string formula = quotedSheetName(p.sheetName) + "!" + absoluteCell(a.firstRow, a.firstCol);
    if (!a.isSingleCell()) formula += ":" + absoluteCell(a.lastRow, a.lastCol);
    return formula;
}

// The id is written with the "rId" prefix, which is the form workbookXml's r:id attributes use to
// point back here.
void relationship(std::string& out, int id, std::string_view type, std::string_view target) {
    out += "<Relationship Id=\"rId";
    out += std::to_string(id);
    out += "\" Type=\"";
    out += type;
    out += "\" Target=\"";
    out += target;
    out += "\"/>";
}

}  // namespace

namespace {

// The text with &, < and > escaped, and " too inside an attribute's quotes.
void appendXmlEscaped(std::string& out, std::string_view text, bool inQuotes) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                // Apostrophes are never escaped: every attribute written in these parts is in
                // double quotes.
                out += inQuotes ? "&quot;" : "\"";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace

void appendXmlText(std::string& out, std::string_view text) { appendXmlEscaped(out, text, false); }

void appendXmlAttribute(std::string& out, std::string_view text) { appendXmlEscaped(out, text, true); }

// "%.16G" gives at most 16 significant digits with trailing zeros dropped, so 0.7 prints as "0.7"
// and 15.0 as "15"; very large or small values use a capital-E exponent; 40 bytes is ample for
// that.
std::string xmlNumber(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.16G", value);
    return buffer;
}

// A name already starting with an apostrophe is taken as quoted and returned as is. Names of only
// ASCII letters, digits, "_" and "." stay bare, and so does an empty name. Any other name is
// quoted with inner apostrophes doubled, e.g. Bob's becomes 'Bob''s'.
std::string quotedSheetName(const std::string& name) {
    if (!name.empty() && name[0] == '\'') return name;
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_' || c == '.';
    });
    if (plain) return name;
    std::string quoted = "'";
    for (char c : name) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

// Areas are ordered by quoted sheet name ignoring ASCII case; the stable sort keeps the given
// order among names that compare equal.
std::vector<PrintAreaName> sortedPrintAreas(std::vector<PrintAreaName> areas) {
    std::stable_sort(areas.begin(), areas.end(), [](const PrintAreaName& a, const PrintAreaName& b) {
        return lowerAscii(quotedSheetName(a.sheetName)) < lowerAscii(quotedSheetName(b.sheetName));
    });
    return areas;
}

// `sheets` must equal the number of worksheet parts written, or parts go undeclared or declared
// parts are missing.
std::string contentTypesXml(int sheets) {
    std::string out(kXmlDeclaration);
    out +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/theme/theme1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    // One Override per worksheet part, numbered from 1 like the workbook relationships.
    for (int i = 1; i <= sheets; ++i) {
        out += "<Override PartName=\"/xl/worksheets/sheet";
        out += std::to_string(i);
        out += ".xml\" ContentType=\"";
        out += kSheetContentType;
        out += "\"/>";
    }
    out += "</Types>";
    return out;
}

std::string rootRelationshipsXml() {
    std::string out(kXmlDeclaration);
    out += "<Relationships xmlns=\"";
    out += kRelationshipsNs;
    out += "\">";
    // The three package-level ids are fixed, 1 to 3, independent of the sheet count.
    relationship(out, 1, std::string(kOfficeRel) + "/officeDocument", "xl/workbook.xml");
    relationship(out, 2, "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                 "docProps/core.xml");
    relationship(out, 3, std::string(kOfficeRel) + "/extended-properties", "docProps/app.xml");
    out += "</Relationships>";
    return out;
}

std::string workbookRelationshipsXml(int sheets) {
    std::string out(kXmlDeclaration);
    out += "<Relationships xmlns=\"";
    out += kRelationshipsNs;
    out += "\">";
    const std::string sheetType = std::string(kOfficeRel) + "/worksheet";
    // Sheet i gets rId i, matching the r:id that workbookXml gives the i-th name.
    for (int i = 1; i <= sheets; ++i) relationship(out, i, sheetType, "worksheets/sheet" + std::to_string(i) + ".xml");
    // Theme and styles come after all sheets, so their ids never collide with a sheet's whatever
    // the count.
    relationship(out, sheets + 1, std::string(kOfficeRel) + "/theme", "theme/theme1.xml");
    relationship(out, sheets + 2, std::string(kOfficeRel) + "/styles", "styles.xml");
    out += "</Relationships>";
    return out;
}

std::string workbookXml(const std::vector<std::string>& sheetNames, const std::vector<PrintAreaName>& printAreas) {
    std::string out(kXmlDeclaration);
    out +=
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/>"
        "<workbookPr defaultThemeVersion=\"124226\"/>"
        "<bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" windowHeight=\"9660\"/>"
        "</bookViews><sheets>";
    // sheetId and r:id are both the one-based position, so sheetNames must be in the order the
    // sheet parts were numbered.
    for (size_t i = 0; i < sheetNames.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        out += "<sheet name=\"";
        appendXmlAttribute(out, sheetNames[i]);
        out += "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    }
    out += "</sheets>";
    if (!printAreas.empty()) {
        out += "<definedNames>";
        for (const PrintAreaName& p : printAreas) {
            // localSheetId is taken from the area's own sheetIndex, not from its position in the
            // list; the formula is escaped as element text.
            out += "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"" + std::to_string(p.sheetIndex) + "\">";
            appendXmlText(out, printAreaFormula(p));
            out += "</definedName>";
        }
        out += "</definedNames>";
    }
    // fullCalcOnLoad asks the opening application to recalculate every formula when the file is
    // loaded.
    out += "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
    return out;
}

std::string appPropertiesXml(const std::vector<std::string>& sheetNames, const std::vector<PrintAreaName>& printAreas) {
    std::string out(kXmlDeclaration);
    out +=
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
        "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>"
        "<HeadingPairs><vt:vector size=\"";
    // HeadingPairs holds name/count pairs: two entries for the worksheets alone, four once the
    // named ranges are added.
    out += printAreas.empty() ? "2" : "4";
    out += "\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant><vt:variant><vt:i4>";
    out += std::to_string(sheetNames.size());
    out += "</vt:i4></vt:variant>";
    if (!printAreas.empty()) {
        out += "<vt:variant><vt:lpstr>Named Ranges</vt:lpstr></vt:variant><vt:variant><vt:i4>";
        out += std::to_string(printAreas.size());
        out += "</vt:i4></vt:variant>";
    }
    out += "</vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"";
    // The title count is sheets plus print areas, e.g. 12 sheets and 10 areas give 22, listed
    // sheets first as the heading pairs count them.
    out += std::to_string(sheetNames.size() + printAreas.size());
    out += "\" baseType=\"lpstr\">";
    for (const std::string& name : sheetNames) {
        out += "<vt:lpstr>";
        appendXmlText(out, name);
        out += "</vt:lpstr>";
    }
    for (const PrintAreaName& p : printAreas) {
        out += "<vt:lpstr>";
        // Each named range is titled by its quoted sheet name and "!Print_Area", in the order the
        // areas were passed.
        appendXmlText(out, quotedSheetName(p.sheetName) + "!Print_Area");
        out += "</vt:lpstr>";
    }
    out +=
        "</vt:vector></TitlesOfParts><Company></Company><LinksUpToDate>false</LinksUpToDate>"
        "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion>"
        "</Properties>";
    return out;
}

std::string corePropertiesXml(std::time_t now) {
    // The time is converted to UTC so the stamp can carry the "Z" suffix; created and modified get
    // the same stamp.
    const std::tm utc = utcCalendarTime(now);
    char stamp[32];
    // The W3CDTF stamp is 20 characters, which fits the 32-byte buffer with its terminator.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string out(kXmlDeclaration);
    out +=
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy>"
        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">";
    out += stamp;
    out += "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
    out += stamp;
    out += "</dcterms:modified></cp:coreProperties>";
    return out;
}

}  // namespace mireva::excel
