// The renderer's shaders: lit, fogged, instanced meshes and flat UI quads (GL ES 3.0).
#include <string>

#include "engine/core/Log.h"
#include "engine/render/GlRendererImpl.h"

namespace engine::glr {

// Holds the GLSL sources for meshes and UI quads and turns them into GL programs. This vertex
// shader serves every mesh variant, while MeshFsSource assembles the fragment side from a
// variant's bits. Link compiles a pair through Compile and returns a program name, or 0 after
// logging the reason. The attribute locations are a contract with the vertex setup: 0 to 2 come
// from the mesh, 3 to 7 from the instance buffer. The fragment inputs must keep the names and
// types of the outputs here, or linking fails.
const char* const kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec4 uUvST;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out float vDepth;  // distance along the view, for fog
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vWorld = w.xyz;
    // Inverse-transpose of a rotation times a scale: divide by the squared scale.
    mat3 r = mat3(m);
    vec3 s2 = vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]));
    vNormal = r * (aNormal / max(s2, vec3(1e-8)));
    vUv = aUv * uUvST.xy + uUvST.zw;
    vColor = iColor;
    gl_Position = uViewProj * w;
    vDepth = gl_Position.w;  // a perspective projection's w is the depth in front of the camera
}
)";

// Without a version line: MeshFsSource puts it and the variant's defines in front. TEXTURED samples
// the texture, LIT lights the surface (sun, ambient, highlight, rim), POINT_LIGHTS adds the point and
// spot lights, FOG blends towards the fog colour. Variants rather than branches on uniforms: a
// software GL runs both sides of a branch, so an unused feature would cost every pixel.
const char* const kMeshFsBody = R"(
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in float vDepth;
uniform sampler2D uTex;
uniform vec3 uCamPos;
uniform vec3 uAmbient;
uniform vec3 uSunDir;     // direction the light travels
uniform vec3 uSunColor;   // zero when the main light is off
uniform int uLightCount;
uniform vec4 uLightPos[4];    // xyz, range
uniform vec4 uLightDir[4];    // xyz, cos of the outer half angle (-2: all round)
uniform vec4 uLightColor[4];  // rgb, cos of the inner half angle
uniform vec2 uFog;            // end distance, 1 / (end - start)
uniform vec3 uFogColor;
uniform vec3 uEmission;
out vec4 fragColor;
void main() {
    vec4 base = vColor;
#ifdef TEXTURED
    base *= texture(uTex, vUv);
#endif
    vec3 c = base.rgb;
#ifdef LIT
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    // Soft wrapped diffuse and a sky-to-ground ambient keep shapes round without harsh darks.
    float ndl = dot(n, -uSunDir);
    float wrap = clamp((ndl + 0.4) / 1.4, 0.0, 1.0);
    vec3 amb = uAmbient * mix(0.8, 1.12, 0.5 + 0.5 * n.y);
    vec3 light = amb + uSunColor * wrap * 0.65;
    vec3 v = normalize(uCamPos - vWorld);
    // The highlight (zero with the sun off): a power of 40 as products, x^32 * x^8.
    vec3 h = normalize(v - uSunDir);
    float s1 = max(dot(n, h), 0.0), s2 = s1 * s1, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    vec3 specular = uSunColor * (s16 * s16 * s8) * 0.22;
#ifdef POINT_LIGHTS
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        vec3 d = uLightPos[i].xyz - vWorld;
        float dist = length(d);
        vec3 l = d / max(dist, 1e-4);
        float fall = clamp(1.0 - (dist * dist) / (uLightPos[i].w * uLightPos[i].w), 0.0, 1.0);
        fall *= fall;
        float cone = 1.0;
        if (uLightDir[i].w > -1.5) {
            float cd = dot(-l, uLightDir[i].xyz);
            cone = smoothstep(uLightDir[i].w, uLightColor[i].w, cd);
        }
        light += uLightColor[i].rgb * fall * cone * max(dot(n, l) * 0.75 + 0.25, 0.0);
    }
#endif
    // A faint rim brightens the silhouettes of round things.
    float edge = 1.0 - max(dot(n, v), 0.0);
    float rim = edge * edge * edge * 0.12;
    c = base.rgb * light + specular + vec3(rim) * (uAmbient + uSunColor * 0.5);
#endif
    c += uEmission;
#ifdef FOG
    // Linear in the depth along the view, which interpolates exactly across a triangle however big.
    c = mix(uFogColor, c, clamp((uFog.x - vDepth) * uFog.y, 0.0, 1.0));
#endif
    fragColor = vec4(c, base.a);
}
)";

// The version line has to come first in a shader and the defines before the code testing them,
// hence the order. Textured plus fog yields TEXTURED and FOG, and the surface keeps its unlit
// colour. POINT_LIGHTS sits inside the LIT block in the body, so it has no effect alone.
std::string MeshFsSource(int variant) {
    std::string s = "#version 300 es\n";
    if (variant & kTextured) s += "#define TEXTURED 1\n";
    if (variant & kLit) s += "#define LIT 1\n";
    if (variant & kPointLights) s += "#define POINT_LIGHTS 1\n";
    if (variant & kFog) s += "#define FOG 1\n";
    return s + kMeshFsBody;
}

// Positions are in the units of `uScreen`, with the origin at the top left and y pointing down. On
// an 800 by 600 screen (0, 0) maps to (-1, 1), (400, 300) to (0, 0) and (800, 600) to (1, -1).
// With w at 1 there is no perspective, and `uDepth` reaches the depth test directly.
const char* const kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
uniform float uDepth;  // normalised device depth; camera-space canvases are depth tested at it
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, uDepth, 1.0);
}
)";

// There is no untextured variant: a plain quad needs a white texel bound to come out in its vertex
// colour. Alpha is multiplied like the other channels, so the vertex colour can fade a picture.
const char* const kUiFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

namespace {

// Returns a shader name the caller must delete, or 0 once the error is logged and the failed
// shader deleted.
GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    // glCompileShader itself returns nothing, so a bad source shows up only in this status.
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        // The size passed includes the terminator; a longer log is cut off but still ends
        // properly.
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        LogError(std::string("shader compile failed: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint Link(const char* vs, const char* fs) {
    // Both stages are compiled before either result is checked, so errors in both get logged in
    // one run.
    GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        // One stage may have compiled although the other failed, and its shader would leak without
        // this.
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here and go away with the program, so the
    // caller has a single name to look after.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    // Two stages that compile on their own can still fail together, for example when a varying's
    // type differs between them.
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        LogError(std::string("shader link failed: ") + log);
        glDeleteProgram(p);
        return 0;
    }
    // The caller owns the program.
    return p;
}

}  // namespace engine::glr
