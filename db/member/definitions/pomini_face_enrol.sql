-- pomini_face_enrol(member, company, worker, site, read kind, card, time,
-- date, match key): enrols one terminal read of a worker as a reference photo
-- of the face database, moving the photo from the terminal database to the
-- face database without passing through the client.
-- Rules:
--  * Only the calling member's own worker (labor of member and company); a
--    site-bound user's own site only.
--  * The read is found in plrfin (kind "I") or plrfout (kind "O") by member,
--    site up to its first "_" (the worker's site), card, time to the second
--    and date. A card read must carry the worker's card (never "00000000"); a
--    face-tablet read (card "ZZZZZZZZ", remark field 2 "TABLETF") must carry
--    the given match key in field 6 and that key must be the worker's: his
--    card with field 7 "M", his number without "-" with field 7 "J". So
--    another worker's read of the same second is never taken.
--  * The row: member, worker, the worker's site, card, date, photo, kind,
--    time, enrolled now, lfdumy "M" when the read's ip contains "/1/".
--  * A read already enrolled for the worker and site is left as it is (the
--    face database's unique index decides, so two clients at once are safe).
--  * Returns 1 when a row was written, 0 when the read was enrolled already,
--    -1 when no such read of the worker exists (or it has no photo).
create or replace function pomini_face_enrol(p_mid text, p_comcode text, p_juno text, p_scode text,
                                  p_kind text, p_card text, p_time text, p_date text,
                                  p_key text) returns integer
    language plpgsql
    set search_path = pg_catalog, public
as $$
declare
    v_card text;
    v_digits text;
    v_at timestamp;
    v_site text;
    v_pic bytea;
    v_ip text;
    v_rows integer;
begin
    if pomini_mid() is null or p_mid is distinct from pomini_mid() then
        raise exception 'face data of another member' using errcode = '42501';
    end if;
    if p_kind not in ('I', 'O') then
        raise exception 'invalid read kind "%"', p_kind using errcode = '22023';
    end if;
    select coalesce(btrim(rfcode), ''), replace(ljuno, '-', '')
      into v_card, v_digits
      from labor
     where member_mid = p_mid and lcomcode = p_comcode and ljuno = p_juno;
    if not found then
        return -1;
    end if;
    v_at := p_time::timestamp(0);
    v_site := split_part(coalesce(p_scode, ''), '_', 1);
    perform pomini_require_site(v_site);
    if p_card = 'ZZZZZZZZ' then
        if coalesce(p_key, '') = '' or p_key not in (v_card, v_digits) then
            return -1;
        end if;
    elsif p_card is distinct from v_card or p_card = '00000000' or v_card = '' then
        return -1;
    end if;

    select r.pic, r.ip into v_pic, v_ip
      from (select i.plinpic as pic, i.ip, i.plbigo as bigo from term_plrfin i
             where p_kind = 'I' and i.member_mid = p_mid
               and split_part(i.pliscode, '_', 1) = v_site and i.plirfcode = p_card
               and i.plintime = v_at and i.plinal = p_date
            union all
            select o.ploutpic, o.ip, o.plbigo from term_plrfout o
             where p_kind = 'O' and o.member_mid = p_mid
               and split_part(o.ploscode, '_', 1) = v_site and o.plorfcode = p_card
               and o.plouttime = v_at and o.plonal = p_date) r
     where r.pic is not null
       and (p_card <> 'ZZZZZZZZ'
            or (split_part(r.bigo, '/', 2) = 'TABLETF'
                and btrim(split_part(r.bigo, '/', 6)) = p_key
                and ((btrim(split_part(r.bigo, '/', 7)) = 'M' and p_key = v_card)
                     or (btrim(split_part(r.bigo, '/', 7)) = 'J' and p_key = v_digits))))
     limit 1;
    if v_pic is null then
        return -1;
    end if;

    -- The face database's unique index decides between two enrolments at once.
    insert into face_minigface (member_mid, lfjuno, lfscode, lffcode, lfnal, lfpic, lfgubun,
                                lfwtime, lfregdate, lfdumy)
    values (p_mid, p_juno, p_scode, p_card, p_date, v_pic, p_kind, v_at, current_timestamp,
            case when position('/1/' in coalesce(v_ip, '')) > 0 then 'M' else '' end)
    on conflict do nothing;
    get diagnostics v_rows = row_count;
    return case when v_rows = 1 then 1 else 0 end;
end
$$;

revoke all on function pomini_face_enrol(text, text, text, text, text, text, text, text, text) from public;
grant execute on function pomini_face_enrol(text, text, text, text, text, text, text, text, text) to pomini_members;
comment on function pomini_face_enrol(text, text, text, text, text, text, text, text, text) is
'pomini_face_enrol(member, company, worker, site, kind I/O, card, time, date, match key): copies '
'the worker''s terminal read (plrfin/plrfout, site matched up to "_", card, time to the second, '
'date; a ZZZZZZZZ face-tablet read only with the worker''s own key in remark field 6, kind M '
'card / J number) into minigface of the face database. Only the session''s own member and '
'worker. Returns 1 written, 0 already enrolled, -1 no such read with a photo.';
