#include "framework/renderToTexture.h"

#include <GL/glew.h>

#include <algorithm>

#include "framework/log.h"
#include "framework/utils.h"

namespace zelmora {

RenderTargetSize renderTargetSize(const Screen& window, bool anySizeOfTexture) {
    RenderTargetSize size;
    size.textureWidth = anySizeOfTexture ? window.width : nextPowerOfTwo(window.width);
    size.textureHeight = anySizeOfTexture ? window.height : nextPowerOfTwo(window.height);
    size.uMax = static_cast<float>(window.width) / static_cast<float>(size.textureWidth);
    size.vMax = static_cast<float>(window.height) / static_cast<float>(size.textureHeight);
    return size;
}

bool offScreenTargetsAvailable() {
    glewExperimental = GL_TRUE;
    return glewInit() == GLEW_OK && GLEW_EXT_framebuffer_object;
}

std::string framebufferStatusText(uint32_t status) {
    switch (status) {
        case GL_FRAMEBUFFER_COMPLETE_EXT: return "OpenGL framebuffer setup okay";
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
            return "OpenGL framebuffer missing attachment.";
        case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
            return "OpenGL framebuffer attached images must have same dimensions.";
        case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
            return "OpenGL framebuffer attached images must have same format.";
        case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT: return "OpenGL framebuffer missing draw buffer.";
        case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT: return "OpenGL framebuffer missing read buffer.";
        case GL_FRAMEBUFFER_UNSUPPORTED_EXT: return "OpenGL framebuffer format not supported. ";
        default: return "Unknown framebuffer error";
    }
}

RTTHandler::RTTHandler(const Screen& window, bool withDepth) : screen(window) {
    print("Setting up framebuffer... ");
    const RenderTargetSize size = renderTargetSize(window, GLEW_ARB_texture_non_power_of_two);
    textureWidth = size.textureWidth;
    textureHeight = size.textureHeight;

    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Unsized, with data in blue-green-red-alpha order: the driver then keeps the texels in
    // that order, the window's own, and the software renderer lays the picture onto the window
    // as a plain copy, which costs about a third of what red-first texels do. That copy swaps
    // red and blue when the program that draws the picture replaces its alpha, so the "post"
    // program passes the texel on whole (a test reads the window's colours back).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);

    // Without the extension its entry points are null: say so rather than crash, and let the
    // pass draw straight to the window.
    available = GLEW_EXT_framebuffer_object;
    if (!available) {
        printLine("OpenGL framebuffer objects are not available");
    } else {
        glGenFramebuffersEXT(1, &framebuffer);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                  texture, 0);
        if (withDepth) {
            glGenRenderbuffersEXT(1, &depthBuffer);
            glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthBuffer);
            glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, textureWidth,
                                     textureHeight);
            glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                         GL_RENDERBUFFER_EXT, depthBuffer);
        }
        printLine(framebufferStatusText(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT)));
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    uMax = size.uMax;
    vMax = size.vMax;
}

void RTTHandler::begin() { begin(screen); }

void RTTHandler::begin(const Screen& part) {
    glViewport(0, 0, std::min(part.width, screen.width), std::min(part.height, screen.height));
    if (available) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
}

void RTTHandler::end(const Screen& window) {
    glViewport(0, 0, window.width, window.height);
    if (available)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    else
        copyFromScreen(window);
}

void RTTHandler::bindTexture() { glBindTexture(GL_TEXTURE_2D, texture); }

void RTTHandler::copyFromScreen(const Screen& window) {
    bindTexture();
    // Into the existing texture: respecifying it at the window's size would leave uMax and vMax
    // stale and the colour attachment a different size from the depth buffer, which makes the
    // frame buffer incomplete for every later begin.
    const int32_t w = window.width < textureWidth ? window.width : textureWidth;
    const int32_t h = window.height < textureHeight ? window.height : textureHeight;
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
}

void RTTHandler::release() {
    if (available) {
        glDeleteFramebuffersEXT(1, &framebuffer);
        if (depthBuffer != 0) glDeleteRenderbuffersEXT(1, &depthBuffer);
    }
    if (texture != 0) glDeleteTextures(1, &texture);
    texture = framebuffer = depthBuffer = 0;
}

}  // namespace zelmora
