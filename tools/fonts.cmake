# Every font file the build uses, named in this one place, each from a Debian font package
# (tools/install-deps): the game's fonts under the names the game asks for, and the plain faces
# that the font and console tests set their text in.
set(ZELMORA_GAME_FONTS
  "typwrng.ttf|courier-prime/Courier Prime.otf"
  "PetitaMedium.ttf|liberation2/LiberationSans-Regular.ttf"
  "Domestic_Manners.ttf|breip/Breip.ttf"
  "Santana-Black.ttf|bebas-neue/BebasNeue-Bold.otf"
  "Justus-Italic.ttf|linux-libertine/LinLibertine_RI.otf"
  "US101.TTF|urw-base35/NimbusSansNarrow-Bold.otf")
set(ZELMORA_TEST_FONTS
  "SANS|liberation2/LiberationSans-Regular.ttf"
  "MONO|liberation2/LiberationMono-Regular.ttf")

# Splits a "name|file" entry of the lists above into <prefix>_NAME and <prefix>_PATH, the
# file's full path (configuring stops when its package is not installed).
function(zelmora_font entry prefix)
  string(REPLACE "|" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 file)
  foreach(root /usr/share/fonts/truetype /usr/share/fonts/opentype)
    if(EXISTS "${root}/${file}")
      set(${prefix}_NAME "${name}" PARENT_SCOPE)
      set(${prefix}_PATH "${root}/${file}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "Font ${file} not found: run tools/install-deps")
endfunction()
