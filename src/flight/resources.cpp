#include "flight/resources.h"

#include <functional>
#include <memory>
#include <unordered_map>

#include "framework/log.h"
#include "framework/mesh.h"
#include "framework/parser.h"

namespace zelmora {

namespace {

std::unique_ptr<std::unordered_map<std::string, std::unique_ptr<AircraftResource>>> resourceCache;

auto& cache() {
    if (!resourceCache) initResourceCache();
    return *resourceCache;
}

// Reads one line's values. A float that did not parse would put NaN into the flight model, so
// such a line is refused as a whole; the parser's other failure values (0, the zero vector, the
// empty word) still take effect as the file format says.
class LineReader {
public:
    LineReader(Parser& parser, AircraftResource& resource) : parser_(parser), resource_(resource) {}

    float f() {
        float value = parser_.parseFloat();
        if (!std::isfinite(value)) refused_ = true;
        return value;
    }
    int32_t i() { return parser_.parseInt(); }
    vector v() {
        vector value = parser_.parseVector();
        if (!isFinite(value)) refused_ = true;
        return value;
    }
    std::string s() { return parser_.parseString(); }

    // False when the line must not take effect; the caller then returns without storing.
    bool usable() const { return !refused_; }
    bool refused() const { return refused_; }
    void refuse(const std::string& why) {
        complain(why);
        refused_ = true;
        reasonGiven_ = true;
    }
    bool reasonGiven() const { return reasonGiven_; }
    void complain(const std::string& text) {
        printLine(text);
        resource_.problems.push_back(text);
    }
    // Counts of repeated values are bounded: a typo must not allocate without limit.
    int32_t count(const char* what, int32_t n, int32_t most) {
        if (n >= 0 && n <= most) return n;
        int32_t clamped = n < 0 ? 0 : most;
        complain(std::string(what) + " count " + toString(n) + " clamped to " + toString(clamped));
        return clamped;
    }
    // A direction of zero length cannot be normalised; the line keeps a sensible default.
    vector direction(const char* what, vector d, vector fallback) {
        if (length(d) > 0.0f) return normalize(d);
        complain(std::string(what) + " direction of zero length replaced by " + toString(fallback));
        return fallback;
    }

private:
    Parser& parser_;
    AircraftResource& resource_;
    bool refused_ = false;
    bool reasonGiven_ = false;
};

using KeywordHandler = std::function<void(AircraftResource&, LineReader&)>;

void readMass(AircraftResource& r, LineReader& in) {
    vector offset = in.v();
    float total = in.f(), lx = in.f(), ly = in.f(), lz = in.f();
    if (!in.usable()) return;
    // ODE asserts on a box without mass or volume.
    if (!(total > 0.0f && lx > 0.0f && ly > 0.0f && lz > 0.0f)) {
        in.refuse("Mass box refused: mass and edge lengths must be above 0");
        return;
    }
    r.mass.addBox(total, {lx, ly, lz}, offset);
}

void readRadius(AircraftResource& r, LineReader& in) {
    float radius = in.f();
    if (!in.usable()) return;
    if (!(radius > 0.0f)) return in.refuse("Radius refused: it must be above 0");
    r.radius = radius;
}

void readCore(AircraftResource& r, LineReader& in) {
    vector pos = in.v();
    float size = in.f();
    if (!in.usable()) return;
    // Strength is 2 x size squared and divides every hit.
    if (!(size > 0.0f)) return in.refuse("Core refused: its size must be above 0");
    r.corePos = pos;
    r.coreSize = size;
}

void readWing(AircraftResource& r, LineReader& in) {
    WingData w;
    w.pos = in.v();
    w.normal = in.v();
    w.area = in.f();
    w.authority = in.f();
    if (!in.usable()) return;
    if (w.area < 0.0f) return in.refuse("Wing refused: its area must not be negative");
    // A wing is kept even with a bad normal, so that later wings keep their control slots.
    w.normal = in.direction("Wing normal", w.normal, {0.0f, 1.0f, 0.0f});
    r.wings.push_back(w);
}

void readPropellor(AircraftResource& r, LineReader& in) {
    PropellorData p;
    p.pos = in.v();
    p.axis = in.v();
    in.f();  // a figure the format carries and nothing uses
    p.slowPart = in.s();
    p.fastPart = in.s();
    if (!in.usable()) return;
    // The drawing turns the blades about the axis as written; a zero axis has no direction.
    if (!(length(p.axis) > 0.0f)) {
        in.complain("Propellor axis of zero length replaced by " + toString(vector(1, 0, 0)));
        p.axis = {1.0f, 0.0f, 0.0f};
    }
    r.propellors.push_back(p);
}

void readWheel(AircraftResource& r, LineReader& in) {
    WheelData w;
    w.pos = in.v();
    w.radius = in.f();
    w.mass = in.f();
    w.part = in.s();
    if (!in.usable()) return;
    if (!(w.radius > 0.0f && w.mass > 0.0f)) {
        return in.refuse("Wheel refused: radius and mass must be above 0");
    }
    r.wheels.push_back(w);
}

void readGasBag(AircraftResource& r, LineReader& in) {
    GasBagData g;
    g.pos = in.v();
    g.lift = in.f();
    g.radius = in.f();
    if (!in.usable()) return;
    // Strength is radius squared.
    if (!(g.radius > 0.0f)) return in.refuse("Gas bag refused: its radius must be above 0");
    r.gasBags.push_back(g);
}

void readTurret(AircraftResource& r, LineReader& in) {
    TurretData t;
    t.resourceName = in.s();
    t.pos = in.v();
    t.dir = in.v();
    t.coneDegrees = in.f();
    if (!in.usable()) return;
    t.dir = in.direction("Turret", t.dir, {0.0f, 1.0f, 0.0f});
    r.turrets.push_back(t);
}

void readCannon(AircraftResource& r, LineReader& in) {
    CannonData c;
    c.kind = in.s();
    vector dir = in.v();
    c.muzzleSpeed = in.f();
    int32_t n = in.i();
    if (!in.usable()) return;
    n = in.count("Barrel", n, maxBarrels);
    for (int32_t k = 0; k < n; ++k) c.barrels.push_back(in.v());
    if (!in.usable()) return;
    c.dir = n > 0 ? in.direction("Cannon", dir, {-1.0f, 0.0f, 0.0f}) : normalize(dir);
    r.cannonData = std::move(c);
}

void readRocket(AircraftResource& r, LineReader& in) {
    RocketRackData rack;
    vector dir = in.v();
    int32_t n = in.i();
    if (!in.usable()) return;
    rack.count = in.count("Rocket", n, maxRocketPairs);
    for (int32_t k = 0; k < rack.count; ++k) rack.positions.push_back(in.v());
    if (!in.usable()) return;
    rack.dir = rack.count > 0 ? in.direction("Rocket", dir, {-1.0f, 0.0f, 0.0f}) : normalize(dir);
    r.rocketData = std::move(rack);
}

void readCamera(AircraftResource& r, LineReader& in) {
    vector pos = in.v();
    vector dir = in.v();
    if (!in.usable()) return;
    r.cameraPos = pos;
    r.cameraDir = in.direction("Camera", dir, {-1.0f, 0.0f, 0.0f});
}

void readMoveable(AircraftResource& r, LineReader& in) {
    vector p1 = in.v(), p2 = in.v();
    float scale = in.f();
    int32_t control = in.i();
    std::string part = in.s();
    if (!in.usable()) return;
    if (control < 0 || control >= controlCount) {
        return in.refuse("Moveable refused: control " + toString(control) + " is not 0 to 3");
    }
    if (!(length(p2 - p1) > 0.0f)) return in.refuse("Moveable refused: its two points coincide");
    r.moveables.push_back(Moveable::create(p1, p2, scale, control, part));
}

void readTrailPoint(AircraftResource& r, LineReader& in) {
    vector pos = in.v();
    int32_t wing = in.i();
    if (!in.usable()) return;
    // The wing index is checked once the whole file is read: wings may come later.
    r.trailPoints.push_back(pos);
    r.trailPointWings.push_back(wing);
}

void readTrailData(AircraftResource& r, LineReader& in) {
    int32_t len = in.i();
    float interval = in.f(), minSpeed = in.f();
    int32_t red = in.i(), green = in.i(), blue = in.i(), alpha = in.i();
    if (!in.usable()) return;
    // The trail keeps `length` segments and lays one every `interval` seconds.
    if (len < 1 || !(interval > 0.0f)) {
        return in.refuse("Trail data refused: length and interval must be above 0");
    }
    r.trailLength = len;
    r.trailInterval = interval;
    r.trailMinSpeed = minSpeed;
    r.trailColour = {static_cast<uint8_t>(red & 0xff), static_cast<uint8_t>(green & 0xff),
                     static_cast<uint8_t>(blue & 0xff), static_cast<uint8_t>(alpha & 0xff)};
}

void readPerformance(AircraftResource& r, LineReader& in) {
    float range = in.f(), aim = in.f(), goingDown = in.f(), top = in.f(), cruise = in.f(),
          extend = in.f();
    if (!in.usable()) return;
    r.gunRange = range;
    r.aimFactor = aim;
    r.goingDownSpeed = goingDown;
    r.topSpeed = top;
    r.cruiseSpeed = cruise;
    r.extendDistance = extend;
}

template <typename T>
KeywordHandler setter(T AircraftResource::*field, T (LineReader::*read)()) {
    return [field, read](AircraftResource& r, LineReader& in) {
        T value = (in.*read)();
        if (in.usable()) r.*field = value;
    };
}

const std::unordered_map<std::string, KeywordHandler>& keywordTable() {
    static const std::unordered_map<std::string, KeywordHandler> table = {
        {"mesh",
         [](AircraftResource& r, LineReader& in) {
             r.meshName = in.s();
             if (!in.usable()) return;
             // The name comes from a data file that anyone may have written: it stays a name
             // inside "meshes/", as the console's names stay inside their folders.
             if (!isSafeResourceName(r.meshName)) {
                 printLine("Refused mesh name: " + r.meshName);
                 return;
             }
             r.mesh = getMesh(r.meshName);
             if (r.mesh) printLine("Mesh added to resource");
         }},
        {"mass", readMass},
        {"radius", readRadius},
        {"core", readCore},
        {"max_thrust", setter(&AircraftResource::maxThrust, &LineReader::f)},
        {"max_prop_power",
         [](AircraftResource& r, LineReader& in) {
             float power = in.f();
             if (!in.usable()) return;
             r.maxPropPower = power;
             r.hasPropPower = true;
         }},
        {"wing", readWing},
        {"propellor", readPropellor},
        {"wheel", readWheel},
        {"gasbag", readGasBag},
        {"trapeze",
         [](AircraftResource& r, LineReader& in) {
             vector pos = in.v();
             if (in.usable()) r.trapezes.push_back({pos});
         }},
        {"turret", readTurret},
        {"cannon", readCannon},
        {"rocket", readRocket},
        {"exhaust",
         [](AircraftResource& r, LineReader& in) {
             vector pos = in.v();
             if (in.usable()) r.exhausts.push_back({pos});
         }},
        {"camera", readCamera},
        {"moveable", readMoveable},
        {"trail_point", readTrailPoint},
        {"trail_data", readTrailData},
        {"sound", setter(&AircraftResource::engineSound, &LineReader::s)},
        {"faction", setter(&AircraftResource::faction, &LineReader::i)},
        {"gunsight", setter(&AircraftResource::gunsight, &LineReader::s)},
        {"performance", readPerformance},
    };
    return table;
}

void readLine(AircraftResource& resource, Parser& parser, std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    size_t space = line.find(' ');
    std::string keyword = line.substr(0, space);
    std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (keyword == "name") {
        resource.name = rest;
        return;
    }
    const auto& table = keywordTable();
    auto handler = table.find(keyword);
    if (handler == table.end()) return;
    parser.setText(rest);
    LineReader in(parser, resource);
    handler->second(resource, in);
    if (parser.hasError()) {
        parser.printError();
        std::string message = parser.error();
        if (!message.empty() && message.back() == '\n') message.pop_back();
        resource.problems.push_back("Parser error: " + message);
    }
    if (in.refused() && !in.reasonGiven()) in.complain("Line refused: " + line);
}

// Checks that need the whole file: indices into arrays that later lines may still fill.
void checkWholeResource(AircraftResource& resource) {
    auto complain = [&](const std::string& text) {
        printLine(text);
        resource.problems.push_back(text);
    };
    const auto wings = static_cast<int32_t>(resource.wings.size());
    for (int32_t& wing : resource.trailPointWings) {
        if (wing < -1 || wing >= wings) {
            complain("Trail point wing " + toString(wing) + " does not exist; the point is on no wing");
            wing = -1;
        }
    }
    // The aileron stall test reads wings 2 and 3; with fewer it looks at the wings there are.
    if (wings > 0 && wings < 4) {
        complain("Only " + toString(wings) + " wings: ailerons need wings 2 and 3");
    }
}

}  // namespace

Moveable Moveable::create(vector p1, vector p2, float scale, int32_t control, std::string part) {
    return {p1, normalize(p2 - p1), scale, control, std::move(part)};
}

void initResourceCache() {
    if (!resourceCache) {
        resourceCache =
            std::make_unique<std::unordered_map<std::string, std::unique_ptr<AircraftResource>>>();
    }
}

void shutdownResourceCache() { resourceCache.reset(); }

bool isSafeResourceName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}

void readAircraftResource(AircraftResource& resource, const std::string& text) {
    Parser parser;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        readLine(resource, parser, text.substr(start, end - start));
        start = end + 1;
    }
    checkWholeResource(resource);
}

AircraftResource* getAircraftResource(const std::string& name) {
    auto& resources = cache();
    if (auto found = resources.find(name); found != resources.end()) return found->second.get();
    return loadAircraftResource(name);
}

AircraftResource* loadAircraftResource(const std::string& name) {
    printLine("Loading aircraft resource " + name + " ... ");
    // Names come from console lines and from other files: keep them inside "aircraft/".
    if (!isSafeResourceName(name)) {
        printLine("Refused aircraft resource name: " + name);
        return nullptr;
    }
    bool found = false;
    std::string text = readFile("aircraft/" + name + ".ac", found);
    if (!found) return nullptr;
    auto resource = std::make_unique<AircraftResource>();
    resource->key = name;
    readAircraftResource(*resource, text);
    AircraftResource* result = resource.get();
    cache()[name] = std::move(resource);
    printLine("Finished loading resource " + name);
    return result;
}

}  // namespace zelmora
