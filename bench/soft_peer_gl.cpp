/*
 * Implements GlRenderer, which draws the peer scene with OpenGL fixed-function state set to match
 * the Direct3D renderer's projection, lighting, texturing and depth. The constructor makes an
 * OSMesa context that renders into the object's own pixel vector and sets all state once; Frame
 * only clears, draws every vertex as triangles and waits. Context keeps the GL handles out of the
 * header. ok_ becomes true only when the constructor reaches its end with no GL error, so the
 * early return leaves it false. The client arrays point into the caller's vector, which must
 * outlive the renderer unchanged.
 */
#include "bench/soft_peer_gl.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <cmath>
#include <cstdlib>

namespace peer {

struct GlRenderer::Context {
  OSMesaContext context = nullptr;
  GLuint texture = 0;
};

GlRenderer::GlRenderer(const std::vector<Vertex>& vertices, bool mips)
    : context_(new Context), vertices_(vertices), pixels_(static_cast<size_t>(kWidth) * kHeight) {
  // llvmpipe, drawing in the calling thread.
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  setenv("LP_NUM_THREADS", "0", 1);
  // The environment is set before the context is made, since the driver is chosen then. The
  // arguments give BGRA pixels, a 24-bit depth buffer, no stencil and no accumulation buffer. B G
  // R A bytes read as little-endian words are 0xAARRGGBB, the Direct3D layout.
  context_->context = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
  if (!context_->context ||
      !OSMesaMakeCurrent(context_->context, pixels_.data(), GL_UNSIGNED_BYTE, kWidth, kHeight))
    return;
  OSMesaPixelStore(OSMESA_Y_UP, 0);  // row 0 at the top, as the Direct3D frame
  glViewport(0, 0, kWidth, kHeight);

  // Camera space with z negated (+z into the screen becomes -z).
  GLfloat projection[16] = {};
  projection[0] = kScaleX;
  projection[5] = kScaleY;
  // The column-major w row is -z_eye. After the modelview z flip, scene z = 2 becomes eye z = -2,
  // clip z = 42 / 19 − 40 / 19 = 2 / 19 and w = 2. Window depth is then (1 / 19 + 1) / 2 = 10 /
  // 19, the same as the Direct3D projection.
  projection[10] = -(kFar + kNear) / (kFar - kNear);
  projection[11] = -1.f;
  projection[14] = -2.f * kFar * kNear / (kFar - kNear);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScalef(1.f, 1.f, -1.f);

  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const GLfloat toLight[4] = {-kLightDir[0], -kLightDir[1], -kLightDir[2], 0.f};
  // GL wants the direction towards the light, hence the negation. w = 0 makes the light
  // directional.
  glLightfv(GL_LIGHT0, GL_POSITION, toLight);  // through the modelview's z flip
  const GLfloat white[4] = {1.f, 1.f, 1.f, 1.f}, black[4] = {0.f, 0.f, 0.f, 1.f};
  const GLfloat ambient[4] = {kAmbient, kAmbient, kAmbient, 1.f};
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  // With black light ambient and specular and a white material, the lit colour is kAmbient plus
  // the diffuse N·L term, as on the Direct3D side.
  glLightfv(GL_LIGHT0, GL_AMBIENT, black);
  glLightfv(GL_LIGHT0, GL_SPECULAR, black);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);

  const std::vector<std::vector<uint8_t>> chain =
      mips ? MakeMipChain() : std::vector<std::vector<uint8_t>>{MakeTexture()};
  glGenTextures(1, &context_->texture);
  glBindTexture(GL_TEXTURE_2D, context_->texture);
  for (size_t level = 0; level < chain.size(); ++level)
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, kTextureSize >> level, kTextureSize >> level, 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, chain[level].data());
  // Limits sampling to the uploaded levels: 8 for the full chain, 0 for a single image.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(chain.size()) - 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_TEXTURE_2D);

  glEnable(GL_DEPTH_TEST);
  // LEQUAL is the same comparison as Direct3D's default LESSEQUAL.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  // Splits 0xAARRGGBB into red, green and blue floats; alpha is forced to 1.
  const float clear[4] = {((kClearColor >> 16) & 0xFF) / 255.f, ((kClearColor >> 8) & 0xFF) / 255.f,
                          (kClearColor & 0xFF) / 255.f, 1.f};
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  glClearDepth(1.0);

  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &vertices_[0].x);
  glNormalPointer(GL_FLOAT, sizeof(Vertex), &vertices_[0].nx);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices_[0].u);
  ok_ = glGetError() == GL_NO_ERROR;
}

GlRenderer::~GlRenderer() {
  if (context_->texture) glDeleteTextures(1, &context_->texture);
  if (context_->context) OSMesaDestroyContext(context_->context);
}

void GlRenderer::Frame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  // Waits for rendering to finish, so the timed frame includes the drawing and not just queuing
  // it.
  glFinish();
}

}  // namespace peer
