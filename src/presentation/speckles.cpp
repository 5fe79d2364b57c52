#include "presentation/speckles.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "framework/camera.h"
#include "framework/screen.h"
#include "framework/shaders.h"
#include "framework/texture.h"
#include "presentation/viewGlobals.h"

namespace zelmora {

Speckles::Speckles() {
    basePoints.resize(pointsPerCell * 3);
    for (float& f : basePoints)
        f = static_cast<float>(presentationRandom().random()) * cellSize - cellSize / 2;
    groupByPart();
    vertices.reserve(basePoints.size() * cellCount);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k)
                for (size_t p = 0; p < basePoints.size(); p += 3) {
                    vertices.push_back(basePoints[p] + float(i) * cellSize);
                    vertices.push_back(basePoints[p + 1] + float(j) * cellSize);
                    vertices.push_back(basePoints[p + 2] + float(k) * cellSize);
                }
}

int32_t Speckles::partOf(const float* p) const {
    const auto along = [&](float f) {
        const int32_t n = int32_t(std::floor((f / cellSize + 0.5f) * float(partsPerSide)));
        return std::clamp(n, 0, partsPerSide - 1);
    };
    return (along(p[0]) * partsPerSide + along(p[1])) * partsPerSide + along(p[2]);
}

// The same points, each part of the cell after the other, so that a frame can leave out the
// parts it cannot see: a whole cell is far too coarse for that, as the camera always sits in
// the block and sees a good part of most cells, and even its eighths hand the driver several
// times the motes that show.
void Speckles::groupByPart() {
    std::vector<float> grouped;
    grouped.reserve(basePoints.size());
    for (int32_t part = 0; part < partsPerCell; ++part) {
        partStarts[size_t(part)] = int32_t(grouped.size() / 3);
        for (size_t p = 0; p < basePoints.size(); p += 3)
            if (partOf(&basePoints[p]) == part) grouped.insert(grouped.end(), &basePoints[p], &basePoints[p] + 3);
    }
    partStarts[partsPerCell] = int32_t(grouped.size() / 3);
    basePoints = std::move(grouped);
}

vector speckleBlockOffset(vector position, vector forward, float cellSize) {
    const vector c = position / cellSize + forward;
    // std::round takes halves away from zero.
    return vector(std::round(c.x), std::round(c.y), std::round(c.z)) * cellSize;
}

float speckleShownReach(float alpha, float fogDistance) {
    if (!(alpha == alpha)) return speckleReach;
    // What the program leaves of the alpha at a distance: the fog, then the fade over the last
    // 150 m. It only falls with distance, so the reach is found by halving.
    const auto shown = [&](float d) {
        return alpha * std::exp(-d / fogDistance) * std::clamp((speckleReach - d) / 150.0f, 0.0f, 1.0f);
    };
    constexpr float unseen = 0.5f / 255;
    if (shown(0) < unseen) return 0;
    float seen = 0, beyond = speckleReach;
    while (beyond - seen > 0.5f) {
        const float middle = (seen + beyond) / 2;
        (shown(middle) < unseen ? beyond : seen) = middle;
    }
    return beyond;
}

std::vector<SpeckleRun> Speckles::visibleRuns(const Camera& camera, vector offset, float aspect, float reach) const {
    // A part's points lie within its corner sphere; a mote is drawn a few metres wide at most
    // (its size in pixels falls with distance), so a little more keeps the motes whose centre
    // is just outside the view but whose edge shows.
    constexpr float moteMargin = 5;
    const float half = cellSize / 2, part = cellSize / float(partsPerSide);
    const auto shows = [&](vector centre, float halfSide) {
        const float radius = halfSide * std::sqrt(3.0f) + moteMargin;
        return length(centre - camera.position) - radius <= reach && insideViewSides(camera, centre, radius, aspect);
    };
    std::vector<SpeckleRun> runs;
    int32_t cell = 0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k, ++cell) {
                const vector cellCentre = offset + vector(float(i), float(j), float(k)) * cellSize;
                if (!shows(cellCentre, half)) continue;
                for (int32_t n = 0; n < partsPerCell; ++n) {
                    const int32_t first = cell * pointsPerCell + partStarts[size_t(n)];
                    const int32_t count = partStarts[size_t(n) + 1] - partStarts[size_t(n)];
                    const vector index(float(n / (partsPerSide * partsPerSide)), float(n / partsPerSide % partsPerSide),
                                       float(n % partsPerSide));
                    const vector centre = cellCentre - vector(half, half, half) + (index + vector(0.5f, 0.5f, 0.5f)) * part;
                    if (count == 0 || !shows(centre, part / 2)) continue;
                    if (!runs.empty() && runs.back().first + runs.back().count == first)
                        runs.back().count += count;
                    else
                        runs.push_back({first, count});
                }
            }
    return runs;
}

namespace {

// The picture's pixels where no mote need be drawn, as the program reads them; the slots left
// over are empty (right of their left), so that no mote lies within them.
void setHiddenAreas(Shader& shader, const Screen& screen, const std::vector<ScreenRect>& hidden) {
    shader.set2f("picture_size", float(screen.width), float(screen.height));
    for (size_t k = 0; k < Speckles::hiddenAreaSlots; ++k) {
        const ScreenRect r = k < hidden.size() ? hidden[k] : ScreenRect{1, 1, 0, 0};
        shader.setVec4("hidden_areas[" + std::to_string(k) + "]", vector(r.left, r.bottom, r.right), r.top);
    }
}

}  // namespace

float specklePointSize(int32_t screenWidth) { return float(screenWidth) * 6 / 400; }

void Speckles::draw(const Camera& camera, const Screen& screen, const std::vector<ScreenRect>& hidden) {
    const vector t = speckleBlockOffset(camera.position, camera.forward, cellSize);
    // A camera that is not anywhere has no motes round it.
    if (!isFinite(t)) return;
    if (buffer == 0) {
        glGenBuffersARB(1, &buffer);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
        glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(vertices.size() * sizeof(float)),
                        vertices.data(), GL_STATIC_DRAW_ARB);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }
    setPointSize(specklePointSize(screen.width));
    const float fogDistance = 1.5f * cellSize;
    setFogDistance(fogDistance);
    // Every mote the software renderer is handed costs it as much as a near one, yet at the
    // motes' faint colour most of the outer shell, which holds most of them, would leave every
    // pixel as it is.
    float colour[4] = {1, 1, 1, 1};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    const float reach = leaveOutUnseen ? speckleShownReach(colour[3], fogDistance) : speckleReach;
    Shader* shader = getShader("speckles");
    shader->use();
    shader->setCamera(camera);
    shader->setFloat("shown_reach", reach);
    setHiddenAreas(*shader, screen, hidden);
    getTexture("sharp_circle.png", false)->bind();

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(t.x, t.y, t.z);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 12, nullptr);
    // Only the parts of the block in view, in one call: the software renderer pays for every
    // point it is given, seen or not, and most dearly for smooth ones, each of which it turns
    // into triangles of its own.
    firsts.clear();
    counts.clear();
    for (const SpeckleRun& run : visibleRuns(camera, t, screen.aspect, reach)) {
        firsts.push_back(run.first);
        counts.push_back(run.count);
    }
    // As point sprites that the program rounds the way the driver rounds a smooth point: the
    // software renderer turns each smooth point into two triangles of its own on the game's
    // thread, and lays a sprite down as a plain square. With sprites on for every point (the
    // settings' choice) the program bound is the sprites' own.
    const bool sprites = drawAsSprites && GLEW_ARB_point_sprite && !glIsEnabled(GL_POINT_SPRITE_ARB);
    const bool smooth = sprites && glIsEnabled(GL_POINT_SMOOTH);
    if (sprites) {
        glEnable(GL_POINT_SPRITE_ARB);
        glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
    }
    if (smooth) glDisable(GL_POINT_SMOOTH);
    if (!firsts.empty()) glMultiDrawArrays(GL_POINTS, firsts.data(), counts.data(), GLsizei(firsts.size()));
    if (smooth) glEnable(GL_POINT_SMOOTH);
    if (sprites) glDisable(GL_POINT_SPRITE_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
}

void Speckles::release() {
    if (buffer != 0) glDeleteBuffersARB(1, &buffer);
    buffer = 0;
}

}  // namespace zelmora
