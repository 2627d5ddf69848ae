// Mesh export with Assimp.
#include "app/mesh_export.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/file_io.h"
#include "app/output_file.h"

namespace app {
namespace {

// Writes a mesh to the format its extension names, scaled from drawing units. exportMesh sends a
// non-empty STL to writeBinaryStl and the rest to exportMeshWithAssimp, which builds an Assimp
// scene first. Both routes finish the file through a commit step and report failure as the path
// with a reason. The two STL routes are meant to give equal bytes, so a change to scaling or
// normals in one has to be matched in the other.
constexpr double kMillimetresPerUnit = 25.4 / 32.0;

std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // tolower is undefined for negative values, which a plain char can hold in a non-ASCII name;
    // hence the unsigned char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// A scene with one mesh; the scene owns and frees everything it points to.
std::unique_ptr<aiScene> makeScene(const Mesh& mesh, bool yUp, double scale) {
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode("qelvane");
    // The scene's destructor deletes these arrays, so they must come from new and not from a
    // container.
    scene->mMaterials = new aiMaterial*[1]{new aiMaterial()};
    scene->mNumMaterials = 1;
    aiString name("qelvane");
    scene->mMaterials[0]->AddProperty(&name, AI_MATKEY_NAME);
    const aiColor3D grey(0.8f, 0.8f, 0.8f);
    scene->mMaterials[0]->AddProperty(&grey, 1, AI_MATKEY_COLOR_DIFFUSE);

    auto* m = new aiMesh();
    m->mName = "sweep";
    m->mMaterialIndex = 0;
    m->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    m->mNumVertices = static_cast<unsigned>(mesh.vertices.size());
    m->mVertices = new aiVector3D[m->mNumVertices];
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const point& p = mesh.vertices[i];
        const auto x = static_cast<ai_real>(p.x * scale), y = static_cast<ai_real>(p.y * scale),
                   z = static_cast<ai_real>(p.z * scale);
        // A quarter turn about X, not a mirroring, so the winding still faces outward: up 0,0,1
        // becomes 0,1,0 and 0,1,0 becomes 0,0,-1.
        m->mVertices[i] = yUp ? aiVector3D(x, z, -y) : aiVector3D(x, y, z);
    }
    m->mNumFaces = static_cast<unsigned>(mesh.triangles.size());
    m->mFaces = new aiFace[m->mNumFaces];
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        aiFace& f = m->mFaces[i];
        f.mNumIndices = 3;
        f.mIndices = new unsigned[3]{mesh.triangles[i][0], mesh.triangles[i][1], mesh.triangles[i][2]};
    }
    scene->mMeshes = new aiMesh*[1]{m};
    scene->mNumMeshes = 1;
    // The root node names the mesh by its index; a mesh no node refers to is not part of the
    // scene's tree.
    scene->mRootNode->mMeshes = new unsigned[1]{0};
    scene->mRootNode->mNumMeshes = 1;
    return scene;
}

// Binary STL written straight from the mesh, byte for byte what Assimp's exporter writes for
// the scene above: float corners, and as each triangle's normal the normalised sum of its
// corners' normals, where a corner's normal is that of the last triangle using it (Assimp's
// face normals are kept per vertex).
struct Vec {
    float x, y, z;
};

// Scales in double and rounds to float once, as makeScene does; scaling after the cast could
// change the last bit.
Vec stlCorner(const point& p, double scale) {
    return {static_cast<float>(p.x * scale), static_cast<float>(p.y * scale), static_cast<float>(p.z * scale)};
}

Vec faceNormal(const Vec& a, const Vec& b, const Vec& c) {
    const Vec u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
    Vec n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    // Float arithmetic and multiplying by the inverse are part of matching the bytes; doubles or a
    // plain division can round differently. Without area the normal stays zero.
    const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (l > 0.0f) {
        const float inv = 1.0f / l;
        n = {n.x * inv, n.y * inv, n.z * inv};
    }
    return n;
}

bool writeBinaryStl(const std::string& path, const Mesh& mesh, double scale, std::string& error) {
    OutputFile out(path);
    host::LargeVector<Vec> corners(mesh.vertices.size());
    for (size_t i = 0; i < corners.size(); ++i) corners[i] = stlCorner(mesh.vertices[i], scale);
    // The last triangle using each vertex gives the vertex its normal.
    host::LargeVector<uint32_t> last(mesh.vertices.size(), 0);
    // Goes through the triangles in order, so later ones overwrite earlier ones. A vertex no
    // triangle uses keeps 0, which is never looked up.
    for (size_t t = 0; t < mesh.triangles.size(); ++t)
        for (uint32_t v : mesh.triangles[t]) last[v] = static_cast<uint32_t>(t);
    auto normalOf = [&](uint32_t t) {
        const auto& tri = mesh.triangles[t];
        return faceNormal(corners[tri[0]], corners[tri[1]], corners[tri[2]]);
    };
    char header[84] = "AssimpScene";
    const uint32_t count = static_cast<uint32_t>(mesh.triangles.size());
    // The count is known before any triangle is written, so it goes straight into the last four
    // header bytes.
    std::memcpy(header + 80, &count, 4);
    out.write({header, sizeof header});
    // Zeroed once: the copy below fills 48 bytes, so the two attribute bytes at the end stay zero.
    char record[50] = {};
    for (const auto& tri : mesh.triangles) {
        Vec n{0, 0, 0};
        for (uint32_t v : tri) {
            const Vec vn = normalOf(last[v]);
            // The sum can lean away from the triangle's own normal where a vertex is shared.
            // Corner normals 0,0,1 twice and 1,0,0 once add up to 1,0,2, which is scaled to about
            // 0.447,0,0.894.
            n = {n.x + vn.x, n.y + vn.y, n.z + vn.z};
        }
        const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // Corner normals can cancel out; the record then carries a zero normal.
        if (l != 0.0f) {
            const float inv = 1.0f / l;
            n = {n.x * inv, n.y * inv, n.z * inv};
        }
        const float values[12] = {n.x, n.y, n.z,
                                  corners[tri[0]].x, corners[tri[0]].y, corners[tri[0]].z,
                                  corners[tri[1]].x, corners[tri[1]].y, corners[tri[1]].z,
                                  corners[tri[2]].x, corners[tri[2]].y, corners[tri[2]].z};
        std::memcpy(record, values, sizeof values);
        out.write({record, sizeof record});
    }
    std::string why;
    if (!out.commit(why)) return error = path + ": " + why, false;
    return true;
}

}  // namespace

bool exportMesh(const std::string& path, const Mesh& mesh, std::string& error) {
    // An empty mesh goes the other way even for .stl, because the check that refuses it is there.
    if (lowerExtension(path) != ".stl" || mesh.triangles.empty()) return exportMeshWithAssimp(path, mesh, error);
    return writeBinaryStl(path, mesh, kMillimetresPerUnit, error);
}

bool exportMeshWithAssimp(const std::string& path, const Mesh& mesh, std::string& error) {
    const std::string ext = lowerExtension(path);
    const char* format = ext == ".obj" ? "objnomtl" : ext == ".stl" ? "stlb" : ext == ".glb" ? "glb2" : nullptr;
    if (format == nullptr) return error = path + ": unknown mesh format (use .obj, .stl or .glb)", false;
    if (mesh.triangles.empty()) return error = path + ": there are no polygons to export", false;
    const bool gltf = ext == ".glb";
    // With 32 drawing units to the inch, 32 units become 25.4 in OBJ and STL and 0.0254 in glTF,
    // which counts in metres.
    const auto scene = makeScene(mesh, gltf, gltf ? kMillimetresPerUnit / 1000.0 : kMillimetresPerUnit);
    Assimp::Exporter exporter;
    const std::string temp = tempPathFor(path);
    // The format is passed by name, so the temporary file's own extension does not matter.
    const bool ok = exporter.Export(scene.get(), format, temp) == AI_SUCCESS;
    std::string why = ok ? std::string() : exporter.GetErrorString();
    if (!commitTempFile(temp, path, ok, why)) return error = path + ": " + why, false;
    return true;
}

}  // namespace app
