.section .zevres,"",@progbits
.incbin "../corpus/plat_resources/blob.zevres"
