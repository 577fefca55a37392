SELECT T.*  FROM (
Select /*PRG# 7851*/ codigo_material "Código", nome "Matérial" From Norva_Mat.Material where codigo_familia = 1
) T 
/* Clausula WHERE */
/* Clausula ORDER BY */