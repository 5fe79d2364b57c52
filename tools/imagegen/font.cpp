#include "font.h"

#include <cctype>
#include <map>

namespace zelmora::imagegen {

namespace {

// Glyphs live in a box 4 units wide and 6 high, y downwards from the cap line.
struct Glyph {
    std::vector<Polyline> strokes;
    float width = 4;

    Glyph& move(float x, float y) {
        strokes.push_back({{x, y}});
        return *this;
    }
    Glyph& to(float x, float y) {
        strokes.back().push_back({x, y});
        return *this;
    }
    Glyph& curve(float cx, float cy, float rx, float ry, float from, float until) {
        Polyline p = ellipsePoints({cx, cy}, rx, ry, from, until, 20);
        if (strokes.empty()) strokes.push_back({});
        strokes.back().insert(strokes.back().end(), p.begin(), p.end());
        return *this;
    }
    Glyph& loop(float cx, float cy, float rx, float ry, float from, float until) {
        strokes.push_back({});
        return curve(cx, cy, rx, ry, from, until);
    }
};

std::map<char, Glyph> makeGlyphs() {
    std::map<char, Glyph> g;
    g['0'].loop(2, 3, 2, 3, 0, 360);
    g['1'].move(0.9f, 1.3f).to(2.2f, 0).to(2.2f, 6);
    g['2'].loop(2, 2, 2, 2, 155, -40).to(0, 6).to(4, 6);
    g['3'].loop(2, 1.5f, 1.8f, 1.5f, 150, -90).curve(2, 4.5f, 2, 1.5f, 90, -150);
    g['4'].move(3, 6).to(3, 0).to(0, 4.2f).to(4, 4.2f);
    g['5'].move(3.8f, 0).to(0.5f, 0).to(0.15f, 2.75f).curve(2, 4.1f, 2, 1.9f, 135, -150);
    g['6'].loop(2, 3, 2, 3, 60, 185).curve(2, 4.2f, 2, 1.8f, 180, -180);
    g['7'].move(0, 0).to(4, 0).to(1.4f, 6);
    g['8'].loop(2, 1.5f, 1.7f, 1.5f, 0, 360).loop(2, 4.35f, 2, 1.65f, 0, 360);
    g['9'].loop(2, 1.8f, 2, 1.8f, 0, 360).loop(2, 3, 2, 3, 0, -125);
    g['A'].move(0, 6).to(2, 0).to(4, 6).move(0.67f, 4).to(3.33f, 4);
    g['B'].move(0, 3).to(0, 0).to(2.4f, 0).curve(2.4f, 1.5f, 1.5f, 1.5f, 90, -90).to(0, 3).to(0, 6)
        .to(2.5f, 6).curve(2.5f, 4.5f, 1.5f, 1.5f, -90, 90).to(0, 3);
    g['C'].loop(2.1f, 3, 2.1f, 3, 45, 315);
    g['D'].move(0, 0).to(0, 6).to(1.8f, 6).curve(1.8f, 3, 2.2f, 3, -90, 90).to(0, 0);
    g['E'].move(4, 0).to(0, 0).to(0, 6).to(4, 6).move(0, 3).to(3, 3);
    g['F'].move(4, 0).to(0, 0).to(0, 6).move(0, 3).to(3, 3);
    g['G'].loop(2.1f, 3, 2.1f, 3, 45, 360).to(4.2f, 6).move(4.2f, 3.2f).to(2.4f, 3.2f);
    g['H'].move(0, 0).to(0, 6).move(4, 0).to(4, 6).move(0, 3).to(4, 3);
    g['I'].move(2, 0).to(2, 6).move(1, 0).to(3, 0).move(1, 6).to(3, 6);
    g['I'].width = 4;
    g['J'].move(3.5f, 0).to(3.5f, 4.3f).curve(1.9f, 4.3f, 1.6f, 1.7f, 0, -180);
    g['K'].move(0, 0).to(0, 6).move(4, 0).to(0, 3.8f).move(1.4f, 2.7f).to(4, 6);
    g['L'].move(0, 0).to(0, 6).to(4, 6);
    g['M'].move(0, 6).to(0, 0).to(2, 4).to(4, 0).to(4, 6);
    g['M'].width = 4.4f;
    g['N'].move(0, 6).to(0, 0).to(4, 6).to(4, 0);
    g['O'].loop(2, 3, 2, 3, 0, 360);
    g['P'].move(0, 6).to(0, 0).to(2.4f, 0).curve(2.4f, 1.6f, 1.6f, 1.6f, 90, -90).to(0, 3.2f);
    g['Q'].loop(2, 3, 2, 3, 0, 360).move(2.4f, 4.3f).to(4.2f, 6.3f);
    g['R'].move(0, 6).to(0, 0).to(2.4f, 0).curve(2.4f, 1.6f, 1.6f, 1.6f, 90, -90).to(0, 3.2f)
        .move(2.1f, 3.2f).to(4, 6);
    g['S'].loop(2, 1.5f, 1.9f, 1.5f, 25, 270).curve(2, 4.5f, 2, 1.5f, 90, -155);
    g['T'].move(0, 0).to(4, 0).move(2, 0).to(2, 6);
    g['U'].move(0, 0).to(0, 4).curve(2, 4, 2, 2, 180, 360).to(4, 0);
    g['V'].move(0, 0).to(2, 6).to(4, 0);
    g['W'].move(0, 0).to(1.2f, 6).to(2.4f, 2).to(3.6f, 6).to(4.8f, 0);
    g['W'].width = 4.8f;
    g['X'].move(0, 0).to(4, 6).move(4, 0).to(0, 6);
    g['Y'].move(0, 0).to(2, 3).to(4, 0).move(2, 3).to(2, 6);
    g['Z'].move(0, 0).to(4, 0).to(0, 6).to(4, 6);
    g['.'].move(0.5f, 5.9f).to(0.5f, 6);
    g['.'].width = 1;
    g[','].move(0.6f, 5.6f).to(0.1f, 7);
    g[','].width = 1;
    g['\''].move(0.6f, 0).to(0.3f, 1.6f);
    g['\''].width = 1;
    g['-'].move(0.4f, 3.3f).to(2.6f, 3.3f);
    g['-'].width = 3;
    g['/'].move(0, 6).to(3, 0);
    g['/'].width = 3;
    g[' '].width = 2.6f;
    return g;
}

const std::map<char, Glyph>& glyphs() {
    static const std::map<char, Glyph> table = makeGlyphs();
    return table;
}

const Glyph* glyphFor(char c) {
    const auto it = glyphs().find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return it == glyphs().end() ? nullptr : &it->second;
}

}  // namespace

float textWidth(const std::string& text, const TextStyle& style) {
    float units = 0;
    for (char c : text) {
        const Glyph* g = glyphFor(c);
        units += (g ? g->width : 4) + style.spacing;
    }
    if (!text.empty()) units -= style.spacing;
    return units * style.height / 6;
}

std::vector<Segment> textStrokes(const std::string& text, Vec2 topLeft, const TextStyle& style,
                                 float degrees) {
    const float unit = style.height / 6;
    const float a = degrees * 3.14159265f / 180.0f;
    const float ca = std::cos(a), sa = std::sin(a);
    auto place = [&](Vec2 p) {
        const Vec2 local{p.x + (6 - p.y) * style.slant, p.y};
        const Vec2 scaledPoint = local * unit;
        return Vec2{topLeft.x + scaledPoint.x * ca + scaledPoint.y * sa,
                    topLeft.y - scaledPoint.x * sa + scaledPoint.y * ca};
    };
    std::vector<Segment> out;
    float pen = 0;
    for (char c : text) {
        const Glyph* g = glyphFor(c);
        if (g) {
            for (const Polyline& stroke : g->strokes) {
                Polyline placed;
                for (Vec2 p : stroke) placed.push_back(place({p.x + pen, p.y}));
                for (const Segment& s : segmentsOf(placed, false)) out.push_back(s);
            }
        }
        pen += (g ? g->width : 4) + style.spacing;
    }
    return out;
}

std::vector<Segment> centredText(const std::string& text, Vec2 centre, const TextStyle& style) {
    return textStrokes(text, {centre.x - textWidth(text, style) / 2, centre.y - style.height / 2},
                       style);
}

}  // namespace zelmora::imagegen
