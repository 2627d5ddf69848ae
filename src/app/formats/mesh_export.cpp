// Mesh export with Assimp.
#include "app/formats/mesh_export.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/formats/file_io.h"
#include "app/formats/output_file.h"
#include "app/formats/stl_writer.h"

namespace app {
namespace {

constexpr double kMillimetresPerUnit = 25.4 / 32.0;

std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// A scene with one mesh; the scene owns and frees everything it points to.
std::unique_ptr<aiScene> makeScene(const Mesh& mesh, bool yUp, double scale) {
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode("qelvane");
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
    scene->mRootNode->mMeshes = new unsigned[1]{0};
    scene->mRootNode->mNumMeshes = 1;
    return scene;
}

}  // namespace

bool exportStl(const std::string& path, const FaceSource& faces, std::string& error) {
    return writeStl(path, faces, kMillimetresPerUnit, error);
}

bool exportMesh(const std::string& path, const Mesh& mesh, std::string& error) {
    const std::string ext = lowerExtension(path);
    const char* format = ext == ".obj" ? "objnomtl" : ext == ".stl" ? "stlb" : ext == ".glb" ? "glb2" : nullptr;
    if (format == nullptr) return error = path + ": unknown mesh format (use .obj, .stl or .glb)", false;
    if (mesh.triangles.empty()) return error = path + ": there are no polygons to export", false;
    const bool gltf = ext == ".glb";
    const auto scene = makeScene(mesh, gltf, gltf ? kMillimetresPerUnit / 1000.0 : kMillimetresPerUnit);
    Assimp::Exporter exporter;
    const std::string temp = tempPathFor(path);
    const bool ok = exporter.Export(scene.get(), format, temp) == AI_SUCCESS;
    std::string why = ok ? std::string() : exporter.GetErrorString();
    if (!commitTempFile(temp, path, ok, why)) return error = path + ": " + why, false;
    return true;
}

}  // namespace app
